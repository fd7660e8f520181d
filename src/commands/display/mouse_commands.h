// The mouse commands, bound to the mouse events of the key reader.
#pragma once

int cmd_mouse_move_down(int f, int n);
int cmd_mouse_move_up(int f, int n);
int cmd_mouse_region_down(int f, int n);
int cmd_mouse_region_up(int f, int n);
int cmd_mouse_move(int f, int n);
int cmd_mouse_resize_screen(int f, int n);
// The wheel: the window under the pointer scrolls three lines (n with an argument)
// towards the start (up) or the end (down) of its text.
int cmd_mouse_wheel_up(int f, int n);
int cmd_mouse_wheel_down(int f, int n);
