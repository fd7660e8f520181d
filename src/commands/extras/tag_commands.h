// The tag commands. Restricted mode refuses all three (their rows say so).
#pragma once

int cmd_tag_word(int f, int n);
int cmd_re_tag_word(int f, int n);
int cmd_back_from_tag_word(int f, int n);
