// The POSIX terminal driver against a packet socket (one packet per write) and a
// pseudo-terminal, with a small interpreter of the sequences it emits.
#include "display/drivers/posix_terminal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ground/status.h"
#include "ground/char_width.h"
#include "display/drivers/memory_terminal.h"
#include "display/drivers/terminal.h"
#include "display/drivers/terminal_output.h"

namespace {

// What a terminal shows after the driver's output: code points and SGR state. A
// wide glyph's right half holds RIGHT; zero-width characters join the cell before.
constexpr char32_t RIGHT = 0x110000;
// Colours are SGR codes, 39 and 49 being the defaults, so a blank cell equals one written after
// SGR 0. RIGHT is one past the last code point and cannot be mistaken for a glyph.
struct EmuCell {
    char32_t ch = ' ';
    int fg = 39, bg = 49;
    bool reverse = false;
    std::u32string marks;
};

// feed splits the driver's bytes into characters for put and sequences for csi, which passes
// colours on to sgr. Cursor, colours and cells persist between calls, so a test feeds its flushes
// in order to one Emulator. Unexpected output is collected in problems and not asserted here;
// tests compare it with an empty string.
struct Emulator {
    int rows, columns;
    std::vector<std::vector<EmuCell>> cells;
    int row = 0, column = 0;
    int fg = 39, bg = 49;
    bool reverse = false;
    std::string problems;  // anything the driver should never send

    Emulator(int r, int c) : rows(r), columns(c), cells(r, std::vector<EmuCell>(c)) {}

    bool at_end = false;  // the last column was written (the cursor stays on it)
    void put(char32_t ch) {
        // Below U+0300, where the combining marks begin, one column is assumed without asking the
        // width table.
        int width = ch >= 0x300 ? char_width(ch) : 1;
        if (width == 0) {
            // A mark belongs to the glyph before the cursor: after e in column 2 the cursor is on
            // 3. Once the last column is written the cursor still stands on that glyph, so there
            // the mark joins the cursor's own cell.
            int c = at_end ? column : column - 1;
            if (c >= 0 && row < rows) {
                if (cells[row][c].ch == RIGHT && c > 0) --c;
                cells[row][c].marks += ch;
            }
            return;
        }
        if (row >= rows || column >= columns) return;
        if (width == 2 && column == columns - 1) problems += "[wide glyph in the last column]";
        // As xterm: writing over half of a wide glyph blanks its other half.
        auto take = [&](int c) {
            // If c is a right half, its glyph starts one cell to the left; if the cell after c is
            // one, the glyph starts at c. In both cases the half that is not overwritten turns
            // into a blank.
            if (cells[row][c].ch == RIGHT && c > 0) cells[row][c - 1] = {' ', fg, bg, false, {}};
            if (c + 1 < columns && cells[row][c + 1].ch == RIGHT) cells[row][c + 1] = {' ', fg, bg, false, {}};
        };
        take(column);
        cells[row][column] = {ch, fg, bg, reverse, {}};
        if (width == 2 && column + 1 < columns) {
            // The new glyph's second cell may cover the left half of another: with a wide glyph in
            // columns 3 and 4, writing one at 2 leaves a right half in 4, which take(2) does not
            // see.
            if (column + 2 < columns && cells[row][column + 2].ch == RIGHT) cells[row][column + 2] = {' ', fg, bg, false, {}};
            cells[row][column + 1] = {RIGHT, fg, bg, reverse, {}};
        }
        at_end = column + width >= columns;
        column = std::min(column + width, columns - 1);
        // auto-wrap is off: the cursor stays in the last column
    }
    // Knows reset, reverse and the colour codes. Another code, such as bold, lands in problems, so
    // a new attribute has to be modelled here before the driver can send it in these tests.
    void sgr(const std::vector<int>& p) {
        for (int v : p) {
            if (v == 0) fg = 39, bg = 49, reverse = false;
            else if (v == 7) reverse = true;
            else if (v == 27) reverse = false;
            else if ((v >= 30 && v <= 39) || (v >= 90 && v <= 97)) fg = v;
            else if ((v >= 40 && v <= 49) || (v >= 100 && v <= 107)) bg = v;
            else problems += "[SGR " + std::to_string(v) + "]";
        }
    }
    // Sequences and UTF-8 characters must be whole within one call, because no partial input is
    // kept for the next.
    void feed(const std::string& bytes) {
        size_t i = 0;
        while (i < bytes.size()) {
            unsigned char b = bytes[i];
            if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                size_t j = i + 2;
                std::string params;
                while (j < bytes.size() && static_cast<unsigned char>(bytes[j]) >= 0x20 &&
                       static_cast<unsigned char>(bytes[j]) < 0x40)
                    params += bytes[j++];
                if (j >= bytes.size()) {
                    problems += "[cut CSI]";
                    return;
                }
                csi(params, bytes[j]);
                i = j + 1;
            } else if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == ']') {
                size_t end = bytes.find('\x07', i);
                if (end == std::string::npos) return;
                i = end + 1;
            } else if (b == '\r') {
                column = 0, at_end = false, ++i;
            } else if (b == '\n') {
                at_end = false;
                // Line feed goes straight down and keeps the column. On the bottom row it would
                // scroll a real terminal and shift what the driver believes is there.
                if (row < rows - 1) ++row;
                else problems += "[scroll]";
                ++i;
            } else if (b == 7) {
                ++i;
            } else if (b < 0x20 || b == 0x7f) {
                problems += "[control " + std::to_string(b) + "]";
                ++i;
            } else if (b < 0x80) {
                put(b), ++i;
            } else if ((b & 0xE0) == 0xC0 && i + 1 < bytes.size()) {
                // Each continuation byte adds six bits: C3 A9 gives (3 << 6) | 0x29 = 0xE9.
                put(((b & 0x1F) << 6) | (bytes[i + 1] & 0x3F)), i += 2;
            } else if ((b & 0xF0) == 0xE0 && i + 2 < bytes.size()) {
                put(((b & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F)), i += 3;
            } else if ((b & 0xF8) == 0xF0 && i + 3 < bytes.size()) {
                put(((b & 0x07) << 18) | ((bytes[i + 1] & 0x3F) << 12) | ((bytes[i + 2] & 0x3F) << 6) |
                    (bytes[i + 3] & 0x3F)),
                    i += 4;
            } else {
                problems += "[raw byte " + std::to_string(b) + "]";
                ++i;
            }
        }
    }
    void csi(const std::string& params, char final) {
        if (!params.empty() && params[0] == '?') return;  // modes
        std::vector<int> p;
        // -1 marks a parameter without digits, so an empty list stays empty while "2;" gives 2 and
        // 0.
        int v = -1;
        for (char c : params) {
            if (c == ';') p.push_back(v < 0 ? 0 : v), v = -1;
            else if (c >= '0' && c <= '9') v = (v < 0 ? 0 : v) * 10 + (c - '0');
        }
        if (v >= 0 || !p.empty()) p.push_back(v < 0 ? 0 : v);
        // A missing or zero argument takes the default, as in terminals: CSI A and CSI 0 A both
        // move one row.
        auto arg = [&](size_t k, int d) { return k < p.size() && p[k] > 0 ? p[k] : d; };
        at_end = false;
        switch (final) {
        case 'H': row = arg(0, 1) - 1, column = arg(1, 1) - 1; break;
        case 'A': row -= arg(0, 1); break;
        case 'B': row += arg(0, 1); break;
        case 'C': column += arg(0, 1); break;
        case 'D': column -= arg(0, 1); break;
        case 'K':
            if (cells[row][column].ch == RIGHT && column > 0) cells[row][column - 1] = {' ', fg, bg, false, {}};
            // Erased cells take the background in force, so the driver has to set the colour
            // before it erases.
            for (int c = column; c < columns; ++c) cells[row][c] = {' ', fg, bg, false, {}};
            break;
        case 'J':
            for (auto& r : cells)
                for (auto& c : r) c = {' ', fg, bg, false, {}};
            break;
        case 'm': sgr(p.empty() ? std::vector<int>{0} : p); break;
        case 't': break;
        default: problems += std::string("[CSI ") + final + "]";
        }
        // Movements are not clamped above, so one that overshoots is reported here and not hidden.
        if (row < 0 || row >= rows || column < 0 || column >= columns) problems += "[cursor outside]";
    }
};

// What the driver should show for a code point: itself when printable, a hyphen for the soft
// hyphen, and U+FFFD for controls, 0x07 and 0x9B alike.
char32_t expected_glyph(char32_t b) {
    if (b >= 0x20 && b < 0x7f) return b;
    if (b == 0xAD) return '-';
    if (b >= 0xA0) return b;
    return 0xFFFD;
}

// SOCK_SEQPACKET keeps message boundaries, so one write by the driver is one recv in the test. The
// driver holds fds[0] for input and output, and the test reads fds[1].
class PacketTerminal : public ::testing::Test {
protected:
    int fds[2] = {-1, -1};
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
        // A socket has no window size; the driver takes it from these variables at open, so they
        // have to be set first. The six lines give terminal().rows = 5.
        setenv("LINES", "6", 1);
        setenv("COLUMNS", "20", 1);
        terminal_state = TerminalState{};
        PosixTerminalSetup setup;
        setup.input_fd = setup.output_fd = fds[0];
        setup.term = term;
        setup.no_color = no_color;
        setup.handle_signals = false;
        setup.modes = terminal_modes(term, {});  // the family's modes, as the install gives them
        posix_terminal_install_on(setup);
        terminal().open();
        // Output of open is discarded, so a test sees what it causes itself plus the first clear,
        // which comes with the first flush.
        drain();
    }
    void TearDown() override {
        // Closing writes to the socket, so it must come before the descriptors are closed.
        terminal().close();
        drain();
        close(fds[0]);
        close(fds[1]);
        unsetenv("LINES");
        unsetenv("COLUMNS");
    }
    // Every packet (one per write) waiting on the test side.
    std::vector<std::string> drain() {
        std::vector<std::string> packets;
        // recv cuts a packet that is longer than the buffer, so this must exceed the largest
        // flush; the repaint test sends 59 * 199 = 11741 characters of text at once.
        char buf[65536];
        ssize_t n;
        while ((n = recv(fds[1], buf, sizeof buf, MSG_DONTWAIT)) > 0) packets.emplace_back(buf, n);
        return packets;
    }
    std::string flushed() {
        terminal().flush();
        std::string all;
        for (auto& p : drain()) all += p;
        return all;
    }
    void put(std::string_view s) {
        // Where char is signed, a byte from 0x80 up would arrive as a negative number without the
        // cast. Each byte is a character of its own here, not part of a UTF-8 sequence.
        for (char c : s) terminal().put_char(static_cast<unsigned char>(c));
    }
    // Derived fixtures change these in their constructors, which run before SetUp reads them.
    std::string term = "xterm-256color";
    bool no_color = false;
    // Random writes through this driver and the memory terminal, compared.
    void random_updates(char32_t (*glyph)(std::mt19937&));
};

TEST_F(PacketTerminal, CursorHiddenWhileALargeRepaintIsWritten) {
    terminal().close();
    drain();
    setenv("LINES", "60", 1);
    setenv("COLUMNS", "200", 1);
    terminal().open();
    drain();
    for (int r = 0; r < 59; ++r) {
        terminal().move_cursor(r, 0);
        // Row 58 is the last one, and 58 % 26 = 6 makes it g, the letter that the final check
        // looks for.
        put(std::string(199, static_cast<char>('a' + r % 26)));
    }
    terminal().flush();
    auto packets = drain();
    ASSERT_EQ(packets.size(), 1u);
    ASSERT_GT(packets[0].size(), 10000u);
    // The terminal may draw it in parts: the cursor does not wander meanwhile.
    EXPECT_LT(packets[0].find("\x1b[?25l"), packets[0].find("aaaa"));
    EXPECT_GT(packets[0].rfind("\x1b[?25h"), packets[0].rfind("gggg"));
}

TEST_F(PacketTerminal, OpenSetsSizesAndGlobals) {
    EXPECT_EQ(terminal().rows, 5);
    EXPECT_EQ(terminal().columns, 20);
    // The screen-size commands may use the whole terminal, never more.
    EXPECT_EQ(terminal().max_rows, 5);
    EXPECT_EQ(terminal().max_columns, 20);
    EXPECT_EQ(terminal_state.global_foreground, 15);
    EXPECT_EQ(terminal_state.global_background, 0);
    EXPECT_EQ(terminal_state.os, "LINUX");
}

TEST_F(PacketTerminal, OneWritePerFlush) {
    // Six rows although terminal().rows is 5: the bottom line can be written as well.
    for (int r = 0; r < 6; ++r) {
        terminal().move_cursor(r, 0);
        terminal().set_foreground(r);
        put("row text");
        terminal().beep();
    }
    terminal().erase_to_eop();
    terminal().flush();
    auto packets = drain();
    ASSERT_EQ(packets.size(), 1u);
    // A write this small reaches the terminal whole: the cursor is not hidden for it.
    EXPECT_EQ(packets[0].find("\x1b[?25l"), std::string::npos);
    EXPECT_EQ(std::count(packets[0].begin(), packets[0].end(), '\a'), 6);
    // Nothing changed: the next flush only confirms the cursor.
    terminal().flush();
    EXPECT_LE(drain().size(), 1u);
}

TEST_F(PacketTerminal, EveryByteIsOneVisibleCell) {
    Emulator emu(6, 20);
    emu.feed(flushed());  // the first clear
    // 256 bytes do not fit 6x20: two passes of 96 (skipping CR, LF and BS, which move).
    for (int base : {0, 96, 192}) {
        terminal().move_cursor(0, 0);
        std::vector<unsigned char> written;
        for (int b = base; b < base + 96 && b < 256; ++b) {
            if (b == '\r' || b == '\n' || b == '\b') continue;
            written.push_back(static_cast<unsigned char>(b));
        }
        for (size_t i = 0; i < written.size(); ++i) {
            // The position is set for each byte, so one wrong cell does not shift those after it.
            // In a pass of 96 the highest possible index, 95, is row 4, column 15.
            terminal().move_cursor(static_cast<int>(i / 20), static_cast<int>(i % 20));
            terminal().put_char(written[i]);
        }
        std::string out = flushed();
        emu.feed(out);
        for (size_t i = 0; i < written.size(); ++i)
            EXPECT_EQ(emu.cells[i / 20][i % 20].ch, expected_glyph(written[i])) << "byte " << int(written[i]);
        EXPECT_EQ(emu.problems, "");
        // No control byte from the text: the only ESCs start the driver's own CSIs.
        for (size_t i = 0; i < out.size(); ++i) {
            unsigned char b = out[i];
            if (b == 0x1b) EXPECT_EQ(out[i + 1], '[') << "at " << i;
            else if (b < 0x20) EXPECT_TRUE(b == '\r' || b == '\n') << "control byte " << int(b);
            else if (b >= 0x80 && b < 0xA0) {
                // Bytes 0x80 to 0x9F are C1 controls on their own but legal as UTF-8
                // continuations, as in C3 80 for U+00C0.
                EXPECT_TRUE(i > 0 && static_cast<unsigned char>(out[i - 1]) >= 0xC2) << "C1 byte " << int(b);
            }
        }
    }
}

TEST_F(PacketTerminal, CodePointsAreGlyphsOfTheirWidth) {
    Emulator emu(6, 20);
    emu.feed(flushed());
    terminal().move_cursor(1, 0);
    // The wide glyph takes columns 0 and 1, e with its accent 2, the C1 code 3, x 4, U+FFFD 5, the
    // emoji 6 and 7, and y 8. U+202E takes none.
    for (char32_t c : {U'中', U'e', U'\u0301', U'\u0085', U'\u202E', U'x', U'\uFFFD', U'\U0001F600', U'y'})
        terminal().put_char(static_cast<int>(c));
    std::string out = flushed();
    emu.feed(out);
    EXPECT_EQ(emu.problems, "");
    EXPECT_EQ(emu.cells[1][0].ch, U'中');
    EXPECT_EQ(emu.cells[1][1].ch, RIGHT);
    EXPECT_EQ(emu.cells[1][2].ch, U'e');
    EXPECT_EQ(emu.cells[1][2].marks, U"\u0301");  // the override U+202E is not sent
    EXPECT_EQ(emu.cells[1][3].ch, 0xFFFDu);         // a C1 code
    EXPECT_EQ(emu.cells[1][4].ch, U'x');
    EXPECT_EQ(emu.cells[1][6].ch, U'😀');
    EXPECT_EQ(emu.cells[1][8].ch, U'y');
    EXPECT_EQ(out.find("\xE2\x80\xAE"), std::string::npos);
    // After an emoji the next cell is placed by an absolute cursor move, so a terminal
    // that draws it one column wide misplaces nothing else.
    size_t emoji = out.find("\xF0\x9F\x98\x80");
    ASSERT_NE(emoji, std::string::npos);
    // Row 1, column 8 counted from 0 is 2;9 in the sequence. Six bytes of cursor move and the y
    // make seven.
    EXPECT_EQ(out.substr(emoji + 4, 7), "\x1b[2;9Hy");
}

// A code point the width table does not know reaches the terminal as U+FFFD in
// one cell, whoever hands it to the driver.
TEST_F(PacketTerminal, UnknownCodePointsAreSentAsTheSubstitute) {
    Emulator emu(6, 20);
    emu.feed(flushed());
    terminal().move_cursor(1, 0);
    for (char32_t c : {U'\U0001FAE9', U'a', U'\u0378', U'b'}) terminal().put_char(static_cast<int>(c));
    std::string out = flushed();
    emu.feed(out);
    EXPECT_EQ(emu.cells[1][0].ch, 0xFFFDu);
    EXPECT_EQ(emu.cells[1][1].ch, U'a');
    EXPECT_EQ(emu.cells[1][2].ch, 0xFFFDu);
    EXPECT_EQ(emu.cells[1][3].ch, U'b');
    // The raw bytes are searched as well, because the cells cannot show that the real character
    // was sent and then overwritten.
    EXPECT_EQ(out.find("\xF0\x9F\xAB\xA9"), std::string::npos);
    EXPECT_EQ(out.find("\xCD\xB8"), std::string::npos);
}

TEST_F(PacketTerminal, ControlBytesMoveAsTheMemoryTerminalDoes) {
    Emulator emu(6, 20);
    terminal().move_cursor(1, 5);
    put("ab\rcd");  // CR and LF each go to column 0 of the next row
    // After d the position is column 2; backspace goes to 1 and blanks it, X is written there, and
    // the cursor ends at 2.
    terminal().put_char('\b');
    put("X");
    emu.feed(flushed());
    EXPECT_EQ(emu.cells[1][5].ch, U'a');
    EXPECT_EQ(emu.cells[2][0].ch, U'c');
    EXPECT_EQ(emu.cells[2][1].ch, U'X');  // backspace blanked 'd' and stood on it
    EXPECT_EQ(emu.row, 2);
    EXPECT_EQ(emu.column, 2);
}

TEST_F(PacketTerminal, CursorEndsAtTheWritePosition) {
    Emulator emu(6, 20);
    emu.feed(flushed());
    terminal().move_cursor(3, 4);
    put("hello");
    terminal().erase_to_eol();  // leaves the write position where it was
    emu.feed(flushed());
    EXPECT_EQ(emu.row, 3);
    EXPECT_EQ(emu.column, 9);
    // This is the bottom right cell of the terminal: y and z have no column left and must not wrap
    // or scroll.
    terminal().move_cursor(5, 19);
    put("xyz");  // beyond the last column: nothing drawn outside
    emu.feed(flushed());
    EXPECT_EQ(emu.cells[5][19].ch, U'x');
    EXPECT_EQ(emu.problems, "");
}

TEST_F(PacketTerminal, OnlyDifferencesAreWritten) {
    Emulator emu(6, 20);
    terminal().move_cursor(2, 0);
    put("some text here");
    emu.feed(flushed());
    terminal().move_cursor(2, 14);
    // The text is 14 characters long, so the cursor already stands at column 14 and one byte is
    // enough.
    put("!");
    std::string out = flushed();
    EXPECT_EQ(out, "!");
    // The same text again costs nothing but the cursor move.
    terminal().move_cursor(2, 0);
    put("some");
    out = flushed();
    // The cursor goes from column 15 back to 4, where "some" ends: 15 - 4 = 11.
    EXPECT_EQ(out, "\x1b[11D");
    terminal().move_cursor(3, 4);
    // A line feed keeps the column only while OPOST is off, which RawModeAndExactRestore checks.
    EXPECT_EQ(flushed(), "\n");
    terminal().move_cursor(3, 0);
    EXPECT_EQ(flushed(), "\r");
    terminal().move_cursor(0, 0);
    EXPECT_EQ(flushed(), "\x1b[H");
}

// Random writes, erases, colours and moves (some outside the screen) through the
// POSIX driver and the in-memory driver of the test harness: the terminal always
// ends up showing exactly the memory terminal's cells.
TEST_F(PacketTerminal, RandomUpdatesMatchTheMemoryTerminal) {
    random_updates([](std::mt19937& rng) -> char32_t {
        // Two draws in three give a letter, the rest any byte value. The three moving bytes are
        // replaced, since another branch of random_updates sends those.
        auto ch = static_cast<unsigned char>(rng() % 3 ? 'a' + rng() % 26 : rng() % 256);
        if (ch == '\r' || ch == '\n' || ch == '\b') ch = '.';
        return ch;
    });
}

// Wide glyphs overwritten by halves, combining marks, emoji (after which the cursor
// is placed again).
TEST_F(PacketTerminal, RandomUtf8UpdatesMatchTheMemoryTerminal) {
    random_updates([](std::mt19937& rng) -> char32_t {
        static const char32_t pool[] = {U'a', U'b', U'中', U'文', U'\u0301', U'\u0323', U'😀',
                                        U'α', U'\u00E9', U' ', U'あ', U'\uFF21'};
        return pool[rng() % (sizeof pool / sizeof *pool)];
    });
}

// Sends the same operations to both drivers. The memory terminal's cells are the expected screen,
// and the Emulator turns the POSIX driver's bytes into the actual one. They are compared at random
// moments, so several changes can pile up in one flush.
void PacketTerminal::random_updates(char32_t (*glyph)(std::mt19937&)) {
    // Copied before memory_terminal_install makes terminal() return the other driver. Setting
    // terminal_driver back below is needed because flushed() and TearDown go through terminal().
    TerminalDriver posix = terminal();
    memory_terminal_install(6, 20);
    TerminalDriver memory = terminal();
    memory.open();
    terminal_driver = posix;
    auto both = [&](auto op) {
        op(posix);
        op(memory);
    };
    Emulator emu(6, 20);
    // The fixed seed repeats the run, so the step number in a failure message can be reached
    // again.
    std::mt19937 rng(7);
    for (int step = 0; step < 4000; ++step) {
        int op = rng() % 24;
        if (op < 3) {
            // Rows 0 to 6 and columns 0 to 22 on a 6 by 20 screen, so some positions lie outside.
            // The numbers are drawn before both(), otherwise the two drivers would get different
            // ones.
            int row = rng() % 7, column = rng() % 23;
            both([&](TerminalDriver& d) { d.move_cursor(row, column); });
        } else if (op == 3) {
            int fg = rng() % 16;
            both([&](TerminalDriver& d) { d.set_foreground(fg); });
        } else if (op == 4) {
            int bg = rng() % 3 == 0 ? static_cast<int>(rng() % 16) : 0;
            both([&](TerminalDriver& d) { d.set_background(bg); });
        } else if (op == 5) {
            int on = rng() % 2;
            both([&](TerminalDriver& d) { d.set_reverse(on); });
        } else if (op == 6) {
            both([&](TerminalDriver& d) { d.erase_to_eol(); });
        } else if (op == 7 && rng() % 10 == 0) {
            // Reached about once in 240 steps, which lets the screen fill. When the second draw
            // misses, op 7 goes on to the last branch and writes a glyph.
            both([&](TerminalDriver& d) { d.erase_to_eop(); });
        } else if (op == 8) {
            int c = "\r\n\b"[rng() % 3];
            both([&](TerminalDriver& d) { d.put_char(c); });
        } else if (op == 9) {
            terminal_driver = posix;
            std::string out = flushed();
            emu.feed(out);
            // A failed ASSERT leaves the function here; terminal_driver is already the POSIX one,
            // so TearDown closes the right driver.
            ASSERT_EQ(emu.problems, "") << step << " " << ::testing::PrintToString(out);
            for (int r = 0; r < 6; ++r)
                for (int c = 0; c < 20; ++c) {
                    const MemoryCell& m = memory_terminal.cells[r][c];
                    // The expected colours go through the driver's own mapping, which
                    // StartUpColoursAreTheTerminalDefault checks separately.
                    CellColours cc = terminal_cell_colours(m.foreground, m.background, false, false);
                    const EmuCell& e = emu.cells[r][c];
                    char32_t ch = m.ch;
                    ASSERT_EQ(e.ch, ch == MEMORY_RIGHT_HALF ? RIGHT : expected_glyph(ch))
                        << "step " << step << " at " << r << "," << c;
                    std::u32string marks;
                    for (char32_t mark : m.marks)
                        if (mark) marks += mark;
                    ASSERT_EQ(e.marks, marks) << "step " << step << " at " << r << "," << c;
                    // The foreground of a blank cell is invisible unless reversed, so the driver
                    // may leave an older one there. The background shows in either case and is
                    // compared for each cell.
                    if (ch != ' ' || m.reverse) {
                        ASSERT_EQ(e.fg, terminal_sgr_foreground(cc.foreground)) << step;
                        ASSERT_EQ(e.reverse, m.reverse) << step;
                    }
                    ASSERT_EQ(e.bg, terminal_sgr_background(cc.background)) << step << " at " << r << "," << c;
                }
            // The write position may lie outside the screen but the terminal's cursor may not:
            // column 22 is compared as 19.
            ASSERT_EQ(emu.row, std::clamp(memory_terminal.cursor_row, 0, 5)) << step;
            ASSERT_EQ(emu.column, std::clamp(memory_terminal.cursor_column, 0, 19)) << step;
        } else {
            char32_t ch = glyph(rng);
            both([&](TerminalDriver& d) { d.put_char(static_cast<int>(ch)); });
        }
    }
    terminal_driver = posix;
}

TEST(TerminalColours, StartUpColoursAreTheTerminalDefault) {
    // The pair is mapped as a whole: background 0 is 49 with foreground 15 or 7, but 40 with
    // foreground 1. Bright colours start at 90 and 100, so background 12 is 104; the Linux console
    // folds them by 8, which makes foreground 12 the code 34. With no_color the result is 39 on
    // 49.
    struct Row {
        int fg, bg;
        bool linux_console, no_color;
        int sgr_fg, sgr_bg;
    } rows[] = {
        {15, 0, false, false, 39, 49},  {7, 0, false, false, 39, 49},   {1, 0, false, false, 31, 40},
        {7, 4, false, false, 37, 44},   {8, 0, false, false, 90, 40},   {15, 12, false, false, 97, 104},
        {0, 7, false, false, 30, 47},   {14, 9, false, false, 96, 101}, {15, 0, true, false, 39, 49},
        {12, 9, true, false, 34, 41},   {8, 0, true, false, 30, 40},    {1, 4, false, true, 39, 49},
    };
    for (const Row& r : rows) {
        CellColours c = terminal_cell_colours(r.fg, r.bg, r.linux_console, r.no_color);
        EXPECT_EQ(terminal_sgr_foreground(c.foreground), r.sgr_fg) << r.fg << " on " << r.bg;
        EXPECT_EQ(terminal_sgr_background(c.background), r.sgr_bg) << r.fg << " on " << r.bg;
    }
}

class NoColorTerminal : public PacketTerminal {
protected:
    NoColorTerminal() { no_color = true; }
};

TEST_F(NoColorTerminal, ReverseStillShows) {
    Emulator emu(6, 20);
    terminal().set_foreground(1);
    terminal().set_background(4);
    // Reverse is an attribute of its own and must survive when both colours are dropped.
    terminal().set_reverse(TRUE);
    put("m");
    emu.feed(flushed());
    EXPECT_EQ(emu.cells[0][0].fg, 39);
    EXPECT_EQ(emu.cells[0][0].bg, 49);
    EXPECT_TRUE(emu.cells[0][0].reverse);
}

// Waits up to wait_ms for the first bytes, then reads until 20 ms pass without more. Output after
// a longer pause is not collected, and silence gives an empty string.
std::string read_all(int fd, int wait_ms) {
    std::string out;
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, wait_ms) > 0) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, n);
        wait_ms = 20;
    }
    return out;
}

// A pseudo-terminal has what the socket lacks: termios settings, a window size and a line
// discipline. The driver runs on the slave, and the test plays the terminal on the master. SetUp
// installs the driver without opening it, so the tests open and close it themselves.
class PtyTerminal : public ::testing::Test {
protected:
    int master = -1, slave = -1;
    termios before{};
    void SetUp() override {
        winsize ws{};
        ws.ws_row = 10;
        ws.ws_col = 30;
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
        ASSERT_EQ(tcgetattr(slave, &before), 0);
        terminal_state = TerminalState{};
        PosixTerminalSetup setup;
        setup.input_fd = setup.output_fd = slave;
        setup.term = "xterm";
        setup.handle_signals = false;
        posix_terminal_install_on(setup);
    }
    void TearDown() override {
        close(master);
        close(slave);
    }
    // The bytes written to the master side have reached the terminal's input.
    bool input_arrives() {
        // Bytes written to the master may take a moment to arrive, so tests wait here before
        // asking type_ahead; a false answer would otherwise prove nothing.
        pollfd p{slave, POLLIN, 0};
        return poll(&p, 1, 2000) == 1;
    }
    // An event arrives one byte per get_char call, and get_char waits for input, so a count that
    // is too large makes the test hang.
    std::string next_bytes(int count) {
        std::string s;
        for (int i = 0; i < count; ++i) s += static_cast<char>(terminal().get_char());
        return s;
    }
};

TEST_F(PtyTerminal, RawModeAndExactRestore) {
    terminal().open();
    EXPECT_EQ(terminal().rows, 9);
    EXPECT_EQ(terminal().columns, 30);
    terminal().open_keyboard();
    termios raw{};
    ASSERT_EQ(tcgetattr(slave, &raw), 0);
    // With ISIG off ctrl C is a byte and no signal, with ICRNL off return stays \r, and with OPOST
    // off \n does not return the carriage.
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    terminal().close_keyboard();
    terminal().open_keyboard();  // a shell command in between
    terminal().flush();
    terminal().close();
    terminal().close_keyboard();
    termios after{};
    ASSERT_EQ(tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(0, memcmp(after.c_cc, before.c_cc, sizeof before.c_cc));
    // Read after both closes, so the string holds the whole session: find gives the first time a
    // mode was switched, rfind the last.
    std::string out = read_all(master, 200);
    // Modes on at open, off at close in reverse order; title pushed and popped.
    auto at = [&](const char* s) { return out.find(s); };
    EXPECT_LT(at("\x1b[22;2t"), at("\x1b]2;OzminWrite\x07"));
    EXPECT_LT(at("\x1b[?1000h"), at("\x1b[?1002h"));
    EXPECT_LT(at("\x1b[?1002h"), at("\x1b[?1006h"));
    EXPECT_LT(out.rfind("\x1b[?1006l"), out.rfind("\x1b[?1002l"));
    EXPECT_LT(out.rfind("\x1b[?1002l"), out.rfind("\x1b[?1000l"));
    EXPECT_LT(at("\x1b[?1049h"), out.rfind("\x1b[?1049l"));
    EXPECT_LT(out.rfind("\x1b[?1049l"), out.rfind("\x1b[23;2t"));
    EXPECT_EQ(out.find("\x1b[?1003h"), std::string::npos);
    // Bracketed paste is on while the editor reads keys: off for the shell command,
    // on again after it, off at the end.
    size_t on = at("\x1b[?2004h"), off = at("\x1b[?2004l");
    ASSERT_NE(on, std::string::npos);
    ASSERT_NE(off, std::string::npos);
    EXPECT_LT(on, off);
    EXPECT_GT(out.rfind("\x1b[?2004h"), off);
    EXPECT_GT(out.rfind("\x1b[?2004l"), out.rfind("\x1b[?2004h"));
}

TEST_F(PtyTerminal, APasteArrivesAsOneEventAroundItsBytes) {
    terminal().open();
    terminal().open_keyboard();
    std::string typed = "\x1b[200~\x18\x03\x1b[A\x1b[201~z";
    ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    // 8 is the special-key flag and ( the code of PASTE_BEGIN. The length is given because the NUL
    // would end the literal.
    EXPECT_EQ(next_bytes(3), std::string("\0\x08(", 3));
    EXPECT_EQ(next_bytes(5), "\x18\x03\x1b[A");
    EXPECT_EQ(next_bytes(4), std::string("\0\x08)z", 4));
    terminal().close();
    terminal().close_keyboard();
}

TEST_F(PtyTerminal, KeysAndTypeAhead) {
    terminal().open();
    ASSERT_EQ(write(master, "abc\r", 4), 4);  // typed before start-up: discarded
    // The tty still works by lines here, so the \r is what makes the input readable: ICRNL turns
    // it into the newline that completes the line.
    ASSERT_TRUE(input_arrives());
    terminal().open_keyboard();
    EXPECT_FALSE(terminal().type_ahead());
    ASSERT_EQ(write(master, "\x1b[1;5A", 6), 6);
    EXPECT_EQ(next_bytes(3), std::string("\0\x09P", 3));
    // A motion report that produces no key is not type-ahead.
    terminal_state.mmove = 0;
    ASSERT_EQ(write(master, "\x1b[<35;3;3M", 10), 10);
    ASSERT_TRUE(input_arrives());
    EXPECT_FALSE(terminal().type_ahead());
    ASSERT_EQ(write(master, "x", 1), 1);
    ASSERT_TRUE(input_arrives());
    EXPECT_TRUE(terminal().type_ahead());
    // type_ahead has seen the x but must keep it for get_char.
    EXPECT_EQ(terminal().get_char(), 'x');
    // A lone ESC arrives after the short wait.
    ASSERT_EQ(write(master, "\x1b", 1), 1);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(terminal().get_char(), 27);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::milliseconds(500));
    terminal().close();
    terminal().close_keyboard();
}

class LinuxConsoleTerminal : public PacketTerminal {
protected:
    LinuxConsoleTerminal() { term = "linux"; }
};

TEST_F(LinuxConsoleTerminal, FoldsBrightColoursAndKeepsTheTitle) {
    Emulator emu(6, 20);
    terminal().set_foreground(12);
    terminal().set_background(9);
    put("c");
    emu.feed(flushed());
    // The bright colours lose 8: 12 becomes 4, code 34, and 9 becomes 1, code 41.
    EXPECT_EQ(emu.cells[0][0].fg, 34);
    EXPECT_EQ(emu.cells[0][0].bg, 41);
    terminal().close();
    std::string out;
    for (auto& p : drain()) out += p;
    EXPECT_EQ(out.find("\x1b[23;2t"), std::string::npos);
    // Opened again, because TearDown closes the terminal once more.
    terminal().open();
    drain();
}

}  // namespace
