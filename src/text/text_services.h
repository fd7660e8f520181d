// What the text model asks of the editor around it, filled in by the top floor
// (top/wiring.cpp); wiring, not state, so a reset leaves it (a fuzz target swaps it).
#pragma once

struct TextServices {
    // Asked now and then by long counted work: true when the user asked to stop (the
    // work then answers ABORT, the question having shown why).
    bool (*abort_requested)();
};
extern TextServices text_services;
