// The region of the current window (between its dot and mark 0) and the commands on
// it: kill, copy, case changes, indentation, narrowing.
#pragma once
#include <cstdint>
#include <string>

#include "text/region.h"

// The current window's region; FALSE after "No mark set in this window".
int get_region(Region& region);
// The lines the region touches (see region_line_count); the dot goes to the region's
// start. FALSE, with get_region's message, when there is no region.
int region_lines(int64_t& count);
// $region: the region's text cut to 127 characters, or "ERROR" when there is none.
std::string region_value();
// A killing command continues the previous command's kill buffer, else starts the next.
void kill_command_start();

int cmd_kill_region(int f, int n);
int cmd_copy_region(int f, int n);
int cmd_case_region_lower(int f, int n);
int cmd_case_region_upper(int f, int n);
int cmd_indent_region(int f, int n);
int cmd_undent_region(int f, int n);
int cmd_narrow_to_region(int f, int n);
int cmd_widen_from_region(int f, int n);
