// Editor variables ("$" names): one sorted table of 92 names. Each row points at the
// field of the state record that owns the value (there is no copy of it here) and
// carries the variable's type and rules; only the variables that act when they are
// read or written have functions of their own.
#pragma once
#include <string>
#include <string_view>

// The number of rows of the table.
int editor_variable_count();
// The name of a row, without the "$".
std::string_view editor_variable_name(int index);
// The table row of a name (exact, case-sensitive), or -1.
int find_editor_variable(std::string_view name);
// The value of a row.
std::string editor_variable_value(int index);
// The value of "$" name, "ERROR" for a name not in the table.
std::string env_variable_value(std::string_view name);
// Writes a row by its rules: a read-only variable accepts the text and does nothing;
// TRUE, or the status of the command or operation an acting writer calls.
int assign_editor_variable(int index, std::string_view text);
// True when every row can be read, and written unless it is read-only (checked at
// compile time too, but for the sanitizer build).
bool editor_variable_rows_complete();
