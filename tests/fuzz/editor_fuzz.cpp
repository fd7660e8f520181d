// Fuzz target: the whole editor, keys played into the in-memory terminal over a
// small buffer (restricted mode, so no key reaches other files or a shell).
//
// Input: the key byte stream. Checked: no crash, no sanitizer report, and every
// buffer's lines still form a proper ring when the keys are used up.
#include <chrono>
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

// A user who waits this long for a key's command types the abort key: once a command
// has run this long, type-ahead is reported and the next read is ^G (at most once
// per key of the input, so the input is always used up). Long counted work looks
// for it now and then; a command that never looks shows up as a timeout.
constexpr auto PATIENCE = std::chrono::milliseconds(100);
std::chrono::steady_clock::time_point last_key;
bool gave_up = false;  // the abort key was given since the last key of the input
int (*memory_get_char)() = nullptr;
// Counted insertions and yanks ask between pieces of 64K characters, much faster than
// a user could give up: after this many questions for one key the user gives up as
// well, so no input makes lines of millions of characters (which the display walks
// whole at every update).
constexpr int PIECES_PER_KEY = 2;
int pieces = 0;
bool abort_due = false;  // type-ahead was reported: the next read is the abort key

bool impatient_type_ahead() {
    if (!gave_up && (std::chrono::steady_clock::now() - last_key > PATIENCE || ++pieces > PIECES_PER_KEY))
        abort_due = true;
    return abort_due;
}

int impatient_get_char() {
    bool give_up = abort_due || (!gave_up && std::chrono::steady_clock::now() - last_key > PATIENCE);
    abort_due = false;
    last_key = std::chrono::steady_clock::now();
    gave_up = give_up;
    pieces = 0;
    return give_up ? 7 : memory_get_char();
}

// Every buffer's line list is a proper ring: each line's neighbours point back at it
// and no line holds more than its room.
void check_buffers() {
    for (Buffer* b = text_state.buffer_list; b; b = b->next) {
        Line* header = b->header_line;
        Line* l = header;
        do {
            if (l->next->prev != l || l->prev->next != l) std::abort();
            if (l->used < 0 || l->used > l->capacity()) std::abort();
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
        last_key = std::chrono::steady_clock::now();
        gave_up = false;
        memory_get_char = terminal().get_char;
        terminal().get_char = impatient_get_char;
        terminal().type_ahead = impatient_type_ahead;
        pieces = 0;
        abort_due = false;
    };
    SessionResult r = run_session(o);
    if (!r.started) std::abort();
    check_buffers();
    return 0;
}
