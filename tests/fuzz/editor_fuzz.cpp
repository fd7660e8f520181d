// Fuzz target: the whole editor, keys played into the in-memory terminal over a
// small buffer (restricted mode, so no key reaches other files or a shell).
//
// Input: the key byte stream. Checked: no crash, no sanitizer report, and every
// buffer's lines still form a proper ring when the keys are used up.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "display/drivers/memory_terminal.h"
#include "display/drivers/terminal.h"
#include "fuzz/fuzz_support.h"
#include "support/session.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

const char* const SMALL_TEXT =
    "First line of a small buffer\n"
    "\tindented (with a tab) and {braces} [brackets]\n"
    "\n"
    "int main(void) {\n"
    "    return 0; /* comment */\n"
    "}\n"
    "words words words words words words words words words words words words words\n"
    "last line without end";

// A user who waits this long for a command types the abort key: past this many
// looks at the input in one session, type-ahead is reported and the next read is ^G.
// Long counted work asks once per INTERRUPT_STEPS steps, so this is some ten million
// steps of one command, and a command that never asks shows up as a timeout.
constexpr long PATIENCE = 10000;
long looks = 0;
int (*memory_get_char)() = nullptr;

bool impatient_type_ahead() { return ++looks > PATIENCE; }

int impatient_get_char() {
    if (looks > PATIENCE) {
        looks = 0;
        return 7;
    }
    return memory_get_char();
}

// Every buffer's line list is a proper ring: each line's neighbours point back at it
// and no line holds more than its room.
void check_buffers() {
    for (Buffer* b = text_state.buffer_list; b; b = b->next) {
        Line* header = b->header_line;
        Line* l = header;
        do {
            if (l->next->prev != l || l->prev->next != l) std::abort();
            if (l->used < 0 || l->used > l->size) std::abort();
            l = l->next;
        } while (l != header);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_directory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = fuzz_directory() + "/small.txt";
    {
        std::ofstream f(file, std::ios::binary | std::ios::trunc);
        f << SMALL_TEXT;
    }
    SessionOptions o;
    o.args = {"-r", file};
    o.rows = 12;
    o.columns = 40;
    o.key_bytes.assign(reinterpret_cast<const char*>(data), size);
    // The fence flash waits for real time; a fuzzer has none to spare.
    o.after_start = [] {
        terminal().tpause = 0;
        looks = 0;
        memory_get_char = terminal().get_char;
        terminal().get_char = impatient_get_char;
        terminal().type_ahead = impatient_type_ahead;
    };
    SessionResult r = run_session(o);
    if (!r.started) std::abort();
    check_buffers();
    return 0;
}
