// The mouse: where the last mouse event happened. The key reader records it as it
// decodes the event; the mouse commands read it.
#pragma once

struct MouseState {
    int xpos = 0;  // $xpos: column of the last mouse event
    int ypos = 0;  // $ypos: row of the last mouse event
};
extern MouseState& mouse_state;  // in the editor record (core/editor_record.h)
