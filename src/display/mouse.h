// The mouse: where the last mouse event happened. The key reader records it as it
// decodes the event; the mouse commands read it and keep what they need between
// a press and its release.
#pragma once

struct MouseState {
    int xpos = 0;  // $xpos: column of the last mouse event
    int ypos = 0;  // $ypos: row of the last mouse event
    int buttons = 0;             // 0 none yet, 1 left pressed, 2 right pressed, 3 right released
    int last_row = 1000;         // position of the last press or release recorded
    int last_column = 1000;      // (-1 and -1 after a press changed the screen)
    int click_count = 0;         // events in a row at one position
    int screen_counter = 0;      // numbers the screens a right press makes
};
extern MouseState& mouse_state;  // in the editor record (top/editor_record.h)
