// Movement and marks.
#pragma once
#include <string>

struct MovementState {
    int target = 0;             // $target: goal column of line moves
    int overlap = 2;            // $overlap: lines kept when paging
    std::string paralead = " \t";  // $paralead
    std::string fmtlead;        // $fmtlead
};
extern MovementState movement_state;

int cmd_beginning_of_line(int f, int n);
int cmd_end_of_line(int f, int n);
int cmd_backward_character(int f, int n);
int cmd_forward_character(int f, int n);
int cmd_beginning_of_file(int f, int n);
int cmd_end_of_file(int f, int n);
int cmd_goto_line(int f, int n);
int cmd_next_line(int f, int n);
int cmd_previous_line(int f, int n);
int cmd_next_page(int f, int n);
int cmd_previous_page(int f, int n);
int cmd_next_paragraph(int f, int n);
int cmd_previous_paragraph(int f, int n);
int cmd_set_mark(int f, int n);
int cmd_remove_mark(int f, int n);
int cmd_exchange_point_and_mark(int f, int n);
int cmd_goto_mark(int f, int n);
