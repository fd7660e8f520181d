// What the text model asks of the editor around it, filled in once by the top floor
// (top/wiring.cpp; the text model's own test has its own); wiring, not state, so a
// reset leaves it.
#pragma once

struct TextServices {
    // Asked now and then by long counted work: true when the user asked to stop (the
    // work then answers ABORT, the question having shown why).
    bool (*abort_requested)();
};
extern const TextServices text_services;
