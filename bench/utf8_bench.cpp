// UTF-8 mode against ASCII: typing and moving in a buffer of UTF-8 text (Greek,
// CJK, combining marks, emoji, an invalid byte now and then) against a buffer of
// ASCII text of the same size in bytes, each key through the whole editor loop (key
// reading, the command, the display update on the in-memory terminal). The UTF-8
// buffer must cost at most 1.5 times as much. Then a full repaint of a 200x60
// screen of UTF-8 text, which must stay under 2 ms. Prints CPU times.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "top/editor.h"
#include "display/display.h"
#include "display/window.h"
#include "support/session.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

double cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

constexpr size_t LINE_BYTES = 300;
constexpr int LINES = 400;

std::string line_of(const char* const pieces[], int count, int seed) {
    std::string line;
    for (int k = seed; line.size() < LINE_BYTES; ++k) line += pieces[(k * 7 + k / 3) % count];
    line.resize(LINE_BYTES);
    // A cut sequence at the end is a few invalid bytes: the text stays as it is.
    return line;
}

std::string ascii_text() {
    static const char* const pieces[] = {"lorem ", "ipsum ", "dolor\t", "sit ", "amet, ", "x"};
    std::string text;
    for (int i = 0; i < LINES; ++i) text += line_of(pieces, 6, i) + "\n";
    return text;
}

std::string utf8_text() {
    static const char* const pieces[] = {"\xCE\xB1\xCE\xB2\xCE\xB3 ", "\xE4\xB8\xAD\xE6\x96\x87",
                                         "e\xCC\x81 ",            "\xF0\x9F\x98\x80",
                                         "\xD0\xB4\xD0\xB0 ",     "\xE9", "\t", "x"};
    std::string text;
    for (int i = 0; i < LINES; ++i) text += line_of(pieces, 8, i) + "\n";
    return text;
}

void start(const std::string& text, int rows, int columns) {
    SessionOptions options;
    options.args = {"--utf8"};
    options.rows = rows;
    options.columns = columns;
    run_session(options);
    set_current_text(text);
    update_display(true);
}

// CPU microseconds per key for a key script, run `rounds` times, best round.
double per_key(const std::string& keys, int count, int rounds) {
    double best = 1e300;
    for (int r = 0; r < rounds; ++r) {
        Window* w = window_state.current_window;
        w->dot_line = text_state.current_buffer->header_line->next;
        w->dot_offset = 0;
        w->flags |= WIN_MOVED;
        update_display(true);
        double t0 = cpu_seconds();
        type_bytes(keys);
        best = std::min(best, (cpu_seconds() - t0) / count * 1e6);
    }
    return best;
}

// Moving: forward and back over characters, down and up lines, to the line ends.
std::string moving_keys(int& count) {
    std::string keys;
    count = 0;
    for (int i = 0; i < 60; ++i) {
        keys += std::string(40, '\x06') + "\x0e" + std::string(20, '\x02') + "\x0e\x05\x10\x01\x0e";
        count += 40 + 1 + 20 + 5;
    }
    return keys;
}

// Typing in the middle of lines: characters, a line break now and then, deletions.
std::string typing_keys(const std::string& typed, int& count) {
    std::string keys;
    count = 0;
    for (int i = 0; i < 60; ++i) {
        keys += std::string(20, '\x06');
        for (int k = 0; k < 30; ++k) keys += typed;
        keys += "\r\x7f\x7f\x04\x0e";
        count += 20 + 30 + 5;
    }
    return keys;
}

}  // namespace

int main() {
    const std::string ascii = ascii_text(), utf8 = utf8_text();
    if (ascii.size() != utf8.size()) std::printf("the two texts differ in size\n");
    int moves = 0, typed_keys = 0;
    const std::string move = moving_keys(moves);
    const std::string type_ascii = typing_keys("x", typed_keys);
    const std::string type_utf8 = typing_keys("\xE4\xB8\xAD", typed_keys);

    start(ascii, 24, 80);
    double ascii_move = per_key(move, moves, 5);
    double ascii_type = per_key(type_ascii, typed_keys, 5);
    start(utf8, 24, 80);
    double utf8_move = per_key(move, moves, 5);
    double utf8_type = per_key(type_utf8, typed_keys, 5);

    double move_ratio = utf8_move / ascii_move, type_ratio = utf8_type / ascii_type;
    std::printf("moving in ASCII text:          %8.2f us CPU per key\n", ascii_move);
    std::printf("moving in UTF-8 text:          %8.2f us CPU per key  ratio %.2f (limit 1.50) %s\n", utf8_move,
                move_ratio, move_ratio <= 1.5 ? "OK" : "TOO SLOW");
    std::printf("typing x in ASCII text:        %8.2f us CPU per key\n", ascii_type);
    std::printf("typing a CJK char in UTF-8:    %8.2f us CPU per key  ratio %.2f (limit 1.50) %s\n", utf8_type,
                type_ratio, type_ratio <= 1.5 ? "OK" : "TOO SLOW");

    start(utf8, 60, 200);
    constexpr int repaints = 2000;
    double t0 = cpu_seconds();
    for (int i = 0; i < repaints; ++i) {
        display_state.screen_garbled = true;
        flag_all_windows();
        update_display(true);
    }
    double repaint = (cpu_seconds() - t0) / repaints * 1e6;
    std::printf("full repaint 200x60 of UTF-8:  %8.1f us CPU (target < 2000 us) %s\n", repaint,
                repaint < 2000 ? "OK" : "TOO SLOW");
    editor_reset_state();
    return move_ratio <= 1.5 && type_ratio <= 1.5 && repaint < 2000 ? 0 : 1;
}
