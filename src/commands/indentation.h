// Tabs and indentation.
#pragma once
#include <string>
#include <string_view>

struct TabState {
    int softtab = 0;  // $softtab: handle-tab inserts blanks to the next multiple of it; 0: a tab
};
extern TabState tab_state;

// The line texts the tab commands make (columns by the display rules, tab stops every
// `hardtab` columns, which must be above 0).
std::string detab_text(std::string_view line, int hardtab);
std::string entab_text(std::string_view line, int hardtab);

int cmd_handle_tab(int f, int n);
int cmd_detab_region(int f, int n);
int cmd_entab_region(int f, int n);
int cmd_trim_region(int f, int n);
int cmd_newline_and_indent(int f, int n);
