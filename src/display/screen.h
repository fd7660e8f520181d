// Screens: named window layouts; the first in the list is the one shown.
#pragma once
#include <string>
#include <string_view>

struct Window;
struct Buffer;

struct Screen {
    Screen* next = nullptr;
    Window* first_window = nullptr;   // first window of the screen
    Window* active_window = nullptr;  // current window while shown
    std::string name;
    int row_origin = 0, column_origin = 0;
    int rows = 0;                     // message-line row
    int columns = 0;
};

struct ScreenState {
    Screen* screen_list = nullptr;    // the shown screen first (also current_screen)
    int deskcolor = 0;                // $deskcolor: colour behind the screens (0 BLACK)
};
extern ScreenState& screen_state;  // in the editor record (top/editor_record.h)
inline Screen* current_screen() { return screen_state.screen_list; }

Screen* make_screen(std::string_view name, Buffer* buffer);
Screen* find_screen(std::string_view name);
int switch_screen(Screen* screen, bool announce);
void check_screen_size();
// Repaints screen and every screen after it, back to front, the current one last.
void redraw_all_screens(Screen* screen);
// Takes screen out of the list and frees it with its windows (each releases its
// buffer, the last one saving the buffer's position). Never the shown screen.
void unlink_screen(Screen* screen);
// Releases every screen and window (state reset).
void free_all_screens();
