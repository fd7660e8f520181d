// Movement and marks.
#pragma once
#include <climits>
#include <cstdint>
#include <string>

struct Line;

struct MovementState {
    int target = 0;             // $target: goal column of line moves
    int overlap = 2;            // $overlap: lines kept when paging
    std::string paralead = " \t";  // $paralead
    std::string fmtlead;        // $fmtlead
};
extern MovementState& movement_state;  // in the editor record (top/editor_record.h)

// -n for a count, without the overflow of -INT_MIN.
inline int negate_count(int n) { return n == INT_MIN ? INT_MAX : -n; }

// One character forward or back in the current window (a line end counts as one);
// false at the end or the start of the buffer. A move onto another line sets WIN_MOVED.
bool movement_forward_char();
bool movement_backward_char();
// The bytes n characters forward from the dot take, for delete_chars: a line end
// counts one, and so does every character past the end of the buffer. n itself in
// byte mode.
long movement_bytes_forward(long n);
// The offset in a line nearest the goal column $target (the goal-offset rule of line moves).
int32_t movement_goal_offset(const Line* line);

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
