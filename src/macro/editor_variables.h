// Editor variables ("$" names): a sorted table of names whose readers and writers
// reach the settings of the subsystems that own them. Only the variables that need
// no other subsystem are in it so far.
#pragma once
#include <string>
#include <string_view>

// The table row of a name (exact, case-sensitive), or -1.
int find_editor_variable(std::string_view name);
// The value of "$" name, "ERROR" for a name not in the table.
std::string env_variable_value(std::string_view name);
// Runs the row's writer; a read-only variable accepts the text and does nothing.
int assign_editor_variable(int index, std::string_view text);
