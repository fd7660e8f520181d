// The mouse commands, bound to the mouse events of the key reader.
#pragma once

int cmd_mouse_move_down(int f, int n);
int cmd_mouse_move_up(int f, int n);
int cmd_mouse_region_down(int f, int n);
int cmd_mouse_region_up(int f, int n);
int cmd_mouse_move(int f, int n);
int cmd_mouse_resize_screen(int f, int n);
