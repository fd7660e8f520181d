// The commands on variables: set, global, local, display and describe-variables.
#pragma once

int cmd_set(int f, int n);
int cmd_global(int f, int n);
int cmd_local(int f, int n);
int cmd_display(int f, int n);
int cmd_describe_variables(int f, int n);
