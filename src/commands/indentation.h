// Tabs, indentation, C mode and fences.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct Line;

struct TabState {
    int softtab = 0;  // $softtab: handle-tab inserts blanks to the next multiple of it; 0: a tab
};
extern TabState& tab_state;  // in the editor record (top/editor_record.h)

// The line texts the tab commands make (columns by the display rules, tab stops every
// `hardtab` columns, which must be above 0).
std::string detab_text(std::string_view line, int hardtab);
std::string entab_text(std::string_view line, int hardtab);

int cmd_handle_tab(int f, int n);
int cmd_detab_region(int f, int n);
int cmd_entab_region(int f, int n);
int cmd_trim_region(int f, int n);
int cmd_newline_and_indent(int f, int n);
int cmd_goto_matching_fence(int f, int n);

// C mode, for buffers with CMODE: newline with indentation, "}" and "#" as typed,
// and the flash of the fence a typed ")", "]" or "}" closes.
// A position in the current buffer.
struct FencePlace {
    Line* line = nullptr;
    int32_t offset = 0;
};
// The opening partner of the closing fence `close` (")", "]" or "}") that stands, or is
// about to be typed, at `fence`: the text before it is searched, over nested pairs; a
// line equal to `limit` is not entered. In CMODE, fences in strings, character literals
// and // comments do not count, unless the fence at `fence` is itself in one.
bool find_opening_fence(FencePlace fence, int close, const Line* limit, FencePlace& found);

int c_mode_newline();
int insert_close_fence(int n, int c);
int insert_hash();
int flash_matching_fence(int c);
