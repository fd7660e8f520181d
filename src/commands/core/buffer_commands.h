// The buffer commands and the "[Buffers]" listing.
#pragma once

// Fills "[Buffers]" (buffer_list.cpp).
int make_buffer_list(bool all);

int cmd_select_buffer(int f, int n);
int cmd_next_buffer(int f, int n);
int cmd_pop_buffer(int f, int n);
int cmd_delete_buffer(int f, int n);
int cmd_name_buffer(int f, int n);
int cmd_list_buffers(int f, int n);
int cmd_unmark_buffer(int f, int n);
