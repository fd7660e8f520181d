// What the display needs from the floors above it: a pop-up page waits for a key and
// leaves any other key for the editor loop, and an update waits while a keyboard
// macro plays or skips the full repaint $gflags turns off. The top floor fills the
// record (top/wiring.cpp); it is wiring, not editor state, so a reset leaves it.
#pragma once

struct DisplayServices {
    int (*read_key)();             // the next key value, as the editor loop reads it
    void (*unread_key)(int key);   // the key read_key gives next
    bool (*keys_replaying)();      // a keyboard macro is playing
    bool (*repaint_suppressed)();  // $gflags: no full repaints
};
extern const DisplayServices display_services;
