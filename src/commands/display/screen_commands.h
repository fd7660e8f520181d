// The screen commands.
#pragma once
#include <string_view>

struct Screen;

// Makes a screen showing the current buffer at the current window's dot.
Screen* make_screen_here(std::string_view name);

int cmd_cycle_screens(int f, int n);
int cmd_find_screen(int f, int n);
int cmd_delete_screen(int f, int n);
int cmd_rename_screen(int f, int n);
int cmd_list_screens(int f, int n);
