// A look into the compiled terminfo database, only to refuse terminals that
// cannot address the cursor (the driver writes its own sequences).
#pragma once
#include <string_view>

enum class CursorAddressing { yes, no, unknown };

// Whether the terminal type has a cursor-addressing capability (cup); unknown
// when no entry is found.
CursorAddressing terminfo_cursor_addressing(std::string_view term);
