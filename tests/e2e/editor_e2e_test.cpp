// The real editor in a pseudo-terminal: screens, keys, resizes, escaping and the
// terminal given back on every way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/editor_fixture.h"

namespace {

class Editor : public PtyEditorFixture {
protected:
    std::vector<int> mode_line_rows() {
        std::vector<int> rows;
        for (int r = 0; r < s.rows; ++r)
            if (pty_row(s, r).find("OzminWrite 4.00") != std::string::npos) rows.push_back(r);
        return rows;
    }
    // Every cursor position the program addressed after byte offset from (1-based).
    bool addressed_only_inside(size_t from, int rows, int columns, std::string& bad) {
        const std::string& o = s.output;
        for (size_t i = o.find("\x1b[", from); i != std::string::npos; i = o.find("\x1b[", i + 2)) {
            size_t j = i + 2;
            std::string params;
            while (j < o.size() && ((o[j] >= '0' && o[j] <= '9') || o[j] == ';')) params += o[j++];
            if (j >= o.size() || o[j] != 'H') continue;
            int r = 1, c = 1;
            std::sscanf(params.c_str(), "%d;%d", &r, &c);
            if (r > rows || c > columns) {
                bad = params;
                return false;
            }
        }
        return true;
    }
    void expect_terminal_given_back() {
        EXPECT_TRUE(pty_same_modes(pty_modes(s), s.initial_modes));
        EXPECT_FALSE(s.altscreen);
        EXPECT_EQ(s.mouse_mode, 0);
        EXPECT_TRUE(s.cursor_visible);
        EXPECT_NE(s.output.rfind("\x1b[?1049l"), std::string::npos);
        EXPECT_GT(s.output.rfind("\x1b[?1049l"), s.output.rfind("\x1b[?1049h"));
        // Bracketed paste was on and is off again.
        EXPECT_NE(s.output.find("\x1b[?2004h"), std::string::npos);
        EXPECT_GT(s.output.rfind("\x1b[?2004l"), s.output.rfind("\x1b[?2004h"));
    }
};

TEST_F(Editor, FirstScreenOfANewSession) {
    start();
    EXPECT_TRUE(s.altscreen);
    EXPECT_EQ(s.title, "OzminWrite");
    EXPECT_NE(s.mouse_mode, 0);
    EXPECT_EQ(mode_line_rows(), std::vector<int>{22}) << pty_screen(s);
    EXPECT_EQ(pty_row(s, 22).rfind("==== OzminWrite 4.00 () == main ==", 0), 0u) << pty_row(s, 22);
    EXPECT_EQ(pty_row(s, 22).size(), 80u);  // the fill reaches the last column
    for (int r = 0; r < 22; ++r) EXPECT_EQ(pty_row(s, r), "") << r;
    EXPECT_EQ(pty_row(s, 23), "[Help: F1 or ESC ?   Open: ^X^F   Save: ^X^S   Quit: ^X^C]");
    int row, column;
    pty_cursor(s, row, column);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    // Raw mode: ^C, ^S, ^Q and ^Z are keys, not signals or flow control.
    termios t = pty_modes(s);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | ICRNL), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
}

// A small file at start-up: the screen is cleared once and drawn with its text,
// the messages of the read come after it (no blank screen between two clears).
TEST_F(Editor, StartingOnASmallFileClearsTheScreenOnce) {
    std::string text;
    for (int i = 1; i <= 200; ++i) text += "line " + std::to_string(i) + "\n";
    PtyOptions o;
    o.args = {"small.txt"};
    o.files = {{"small.txt", text}};
    start(o);
    ASSERT_TRUE(pty_wait_for_text(s, "[Read 200 lines]")) << pty_screen(s);
    EXPECT_EQ(pty_row(s, 0), "line 1");
    size_t clears = 0;
    for (size_t at = s.output.find("\x1b[2J"); at != std::string::npos; at = s.output.find("\x1b[2J", at + 1)) ++clears;
    EXPECT_EQ(clears, 1u);
    EXPECT_EQ(s.output.find("[Reading file]"), std::string::npos);  // read before it could be seen
}

TEST_F(Editor, TypingAndDeleting) {
    start();
    keys("hello world");
    EXPECT_EQ(pty_row(s, 0), "hello world");
    EXPECT_EQ(pty_row(s, 22).rfind("=*== OzminWrite", 0), 0u) << pty_row(s, 22);
    keys("\x7f\x7f\x7f");
    EXPECT_EQ(pty_row(s, 0), "hello wo");
    keys("\x01\x04\x04");  // ^A beginning of line, ^D twice
    EXPECT_EQ(pty_row(s, 0), "llo wo");
    keys("\r");
    EXPECT_EQ(pty_row(s, 0), "");
    EXPECT_EQ(pty_row(s, 1), "llo wo");
    keys("\x1b[D\x1b[3~");  // Left to the end of the empty line, Delete joins them
    EXPECT_EQ(pty_row(s, 0), "llo wo");
    EXPECT_EQ(pty_row(s, 1), "") << pty_screen(s);
    int row, column;
    pty_cursor(s, row, column);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
}

TEST_F(Editor, SplitWindowShowsTwoModeLines) {
    PtyOptions o;
    o.args = {"a.txt"};
    o.files = {{"a.txt", "first\nsecond\n"}};
    start(o);
    keys("\x18" "2");
    std::vector<int> modes = mode_line_rows();
    ASSERT_EQ(modes.size(), 2u) << pty_screen(s);
    EXPECT_EQ(modes.back(), 22);
    EXPECT_EQ(pty_row(s, 0), "first");
    EXPECT_EQ(pty_row(s, modes[0] + 1), "first");
    EXPECT_EQ(pty_row(s, 23), "");
}

TEST_F(Editor, ResizeSmallerAndLarger) {
    PtyOptions o;
    o.args = {"a.txt"};
    std::string text;
    for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + " " + std::string(60, 'x') + "\n";
    o.files = {{"a.txt", text}};
    start(o);
    keys("\x18" "2");
    ASSERT_EQ(mode_line_rows().size(), 2u);

    size_t mark = s.output.size();
    pty_resize(s, 12, 40);
    pty_wait_quiet(s, 300);
    std::vector<int> modes = mode_line_rows();
    ASSERT_FALSE(modes.empty()) << pty_screen(s);
    EXPECT_EQ(modes.back(), 10) << pty_screen(s);
    for (int m : modes) EXPECT_EQ(pty_row(s, m).size(), 40u) << pty_row(s, m);
    EXPECT_EQ(pty_row(s, 0).rfind("line 1 ", 0), 0u);
    std::string bad;
    EXPECT_TRUE(addressed_only_inside(mark, 12, 40, bad)) << bad;

    mark = s.output.size();
    pty_resize(s, 30, 100);
    pty_wait_quiet(s, 300);
    modes = mode_line_rows();
    ASSERT_FALSE(modes.empty()) << pty_screen(s);
    EXPECT_EQ(modes.back(), 28) << pty_screen(s);
    // Both windows came through the small size; the current one's "=" fill reaches
    // the last column (the other's blank fill is not seen in the row text).
    ASSERT_EQ(modes.size(), 2u) << pty_screen(s);
    int filled = 0;
    for (int m : modes)
        if (pty_row(s, m).rfind("=", 0) == 0) {
            ++filled;
            EXPECT_EQ(pty_row(s, m).size(), 100u) << pty_row(s, m);
        }
    EXPECT_EQ(filled, 1) << pty_screen(s);
    EXPECT_EQ(pty_row(s, 29), "");
    EXPECT_TRUE(addressed_only_inside(mark, 30, 100, bad)) << bad;
    // Still editing normally at the new size.
    keys("\x05Z");  // ^E end of line
    EXPECT_EQ(pty_row(s, 0), "line 1 " + std::string(60, 'x') + "Z");
}

struct KeyCase {
    const char* sent;
    const char* described;
};

TEST_F(Editor, TerminalKeysReachTheirCommands) {
    start();
    const KeyCase cases[] = {
        {"\x1b[A", "FNP previous-line"},
        {"\x1bOB", "FNN next-line"},
        {"\x1b[D", "FNB backward-character"},
        {"\x1bOC", "FNF forward-character"},
        {"\x1b[H", "FN< beginning-of-file"},
        {"\x1b[1~", "FN< beginning-of-file"},
        {"\x1b[F", "FN> end-of-file"},
        {"\x1b[4~", "FN> end-of-file"},
        {"\x1b[5~", "FNZ previous-page"},
        {"\x1b[6~", "FNV next-page"},
        {"\x1b[3~", "FND delete-next-character"},
        {"\x1b[2~", "FNC insert-space"},
        {"\x1b[E", "FNL redraw-display"},
        {"\x1b[1;5D", "FN^B previous-word"},
        {"\x1b[1;5C", "FN^F next-word"},
        {"\x1b[5;5~", "FN^Z previous-paragraph"},
        {"\x1bOd", "FN^B previous-word"},
        {"\x1b[[A", "FN1"},
        {"\x1bOP", "FN1"},
        {"\x1b[21~", "FN0"},
        {"\x1b[24~", "FN="},
        {"\x1b[15;2~", "S-FN5"},
        {"\x1b[27;5;97~", "^A beginning-of-line"},   // modifyOtherKeys Ctrl+a
        {"\x1b[97;5u", "^A beginning-of-line"},      // its CSI u form
        {"\x1b[27;3;120~", "M-X execute-named-command"},  // Alt+x
        {"\x1b[27;7;120~", "M-^X execute-command-line"},  // Ctrl+Alt+x
    };
    for (const KeyCase& c : cases) {
        pty_send(s, "\x18?");
        ASSERT_TRUE(pty_wait_for_text(s, ": describe-key"));
        pty_send(s, c.sent);
        std::string expected = std::string(": describe-key ") + c.described;
        EXPECT_TRUE(pty_wait_for_text(s, expected)) << "sent " << c.sent + 1 << ": " << pty_row(s, 23);
        keys("\x07");  // clears the message line for the next case
    }
}

TEST_F(Editor, CursorKeysMoveAndUnboundKeysSaySo) {
    PtyOptions o;
    o.args = {"a.txt"};
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "row " + std::to_string(i) + "\n";
    o.files = {{"a.txt", text}};
    start(o);
    int row, column;
    keys("\x1b[B\x1b[B\x1b[C");
    pty_cursor(s, row, column);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 1);
    keys("\x1b[4~");  // End: end of file
    EXPECT_NE(pty_row(s, 22).find("a.txt"), std::string::npos);
    keys("\x1b[H");  // Home: beginning of file
    EXPECT_EQ(pty_row(s, 0), "row 1");
    pty_cursor(s, row, column);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    keys("\x1b[6~");  // PageDown
    EXPECT_NE(pty_row(s, 0), "row 1") << pty_screen(s);
    keys("\x1b[5~");  // PageUp
    EXPECT_EQ(pty_row(s, 0), "row 1") << pty_screen(s);
    keys("\x1b[3~");  // Delete
    EXPECT_EQ(pty_row(s, 0), "ow 1");
    keys("\x1b[24;6~");  // Ctrl-Shift-F12: nothing bound
    EXPECT_EQ(pty_row(s, 23), "[Key not bound]");
    keys("\x1b[<64;5;5M");  // wheel up: a bound key; at the top it scrolls nothing
    EXPECT_EQ(pty_row(s, 23), "");
    EXPECT_EQ(pty_row(s, 0), "ow 1");
}

TEST_F(Editor, ControlBytesInAFileAreShownNotSent) {
    PtyOptions o;
    o.args = {"c.txt"};
    o.files = {{"c.txt", std::string("A\x1b[7mB\x1b]2;PWNED\x07" "C\x9b" "1;1HD\x85" "E\xe9" "F\xad" "G\n")}};
    start(o);
    const std::string& out = s.output;
    EXPECT_EQ(out.find("\x1b[7mB"), std::string::npos);
    EXPECT_EQ(out.find("PWNED\x07"), std::string::npos);
    EXPECT_EQ(out.find("\x9b" "1;1H"), std::string::npos);
    EXPECT_EQ(s.title, "OzminWrite");
    std::string row = pty_row(s, 0);
    EXPECT_NE(row.find("[7mB"), std::string::npos) << row;
    EXPECT_NE(row.find("]2;PWNED"), std::string::npos) << row;
    // The C1 bytes each fill one cell with the substitute; Latin-1 is itself.
    EXPECT_NE(row.find("C\xEF\xBF\xBD" "1;1HD\xEF\xBF\xBD" "E\xC3\xA9" "F-G"), std::string::npos) << row;
    for (int c = 0; c < 40; ++c) EXPECT_FALSE(pty_cell_reverse(s, 0, c)) << c;
    // The cursor and the columns agree: the end of the line is where the display says.
    keys("\x05");
    int r, column;
    pty_cursor(s, r, column);
    EXPECT_EQ(r, 0);
    int cells = 0;
    for (unsigned char ch : pty_row(s, 0)) cells += (ch & 0xC0) != 0x80;
    EXPECT_EQ(column, cells);
}

TEST_F(Editor, ExitGivesTheTerminalBack) {
    start();
    keys("\x18\x03");
    ASSERT_TRUE(pty_wait_exit(s));
    ASSERT_TRUE(WIFEXITED(s.wait_status));
    EXPECT_EQ(WEXITSTATUS(s.wait_status), 0);
    expect_terminal_given_back();
    EXPECT_NE(s.output.rfind("\x1b[23;2t"), std::string::npos);
}

TEST_F(Editor, SignalsGiveTheTerminalBack) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        pty_stop(s);
        s = PtySession{};
        start();
        kill(s.pid, sig);
        ASSERT_TRUE(pty_wait_exit(s));
        ASSERT_TRUE(WIFSIGNALED(s.wait_status));
        EXPECT_EQ(WTERMSIG(s.wait_status), sig);
        expect_terminal_given_back();
    }
}

// Fatal signals restore the terminal before the default action (or a sanitizer's
// report) ends the program.
TEST_F(Editor, FatalSignalsGiveTheTerminalBack) {
    for (int sig : {SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE}) {
        SCOPED_TRACE(sig);
        pty_stop(s);
        s = PtySession{};
        start();
        kill(s.pid, sig);
        ASSERT_TRUE(pty_wait_exit(s, 10000));
        EXPECT_TRUE(WIFSIGNALED(s.wait_status) || WEXITSTATUS(s.wait_status) != 0);
        expect_terminal_given_back();
    }
}

TEST_F(Editor, StopAndContinueFromOutside) {
    start();
    keys("abc");
    kill(s.pid, SIGTSTP);
    ASSERT_TRUE(pty_wait_stopped(s));
    pty_pump(s, 50);
    EXPECT_TRUE(pty_same_modes(pty_modes(s), s.initial_modes));
    EXPECT_FALSE(s.altscreen);
    EXPECT_EQ(s.mouse_mode, 0);
    kill(s.pid, SIGCONT);
    ASSERT_TRUE(pty_wait_for_text(s, "OzminWrite"));
    pty_wait_quiet(s);
    EXPECT_TRUE(s.altscreen);
    EXPECT_EQ(pty_row(s, 0), "abc");
    EXPECT_EQ(pty_modes(s).c_lflag & ICANON, 0u);
    keys("d");
    EXPECT_EQ(pty_row(s, 0), "abcd");
}

TEST_F(Editor, RefusesADumbTerminal) {
    PtyOptions o;
    o.term = "dumb";
    ASSERT_TRUE(pty_start(s, o));
    ASSERT_TRUE(pty_wait_exit(s));
    ASSERT_TRUE(WIFEXITED(s.wait_status));
    EXPECT_EQ(WEXITSTATUS(s.wait_status), 1);
    EXPECT_NE(s.output.find("cannot address the cursor"), std::string::npos) << s.output;
    EXPECT_EQ(s.output.find("\x1b["), std::string::npos);
    EXPECT_TRUE(pty_same_modes(pty_modes(s), s.initial_modes));
}

// ^U 999999999 x would take a gigabyte and seconds: ^G typed meanwhile stops it at
// once, and the editor goes on with the part inserted.
TEST_F(Editor, AbortKeyStopsAHugeCountedInsertion) {
    start();
    pty_send(s, "\x15" "999999999" "x");
    pty_pump(s, 20);
    pty_send(s, "\x07");
    EXPECT_TRUE(pty_wait_for_text(s, "[Aborted]", 5000)) << pty_screen(s);  // 39 s before the fix; room for a loaded machine
    pty_send(s, "\x18=");  // buffer-position: "... Col 1234/1234 ..."
    ASSERT_TRUE(pty_wait_for_text(s, "Col ")) << pty_screen(s);
    std::string message = pty_row(s, 23);
    long column = std::atol(message.c_str() + message.find("Col ") + 4);
    EXPECT_GT(column, 0) << message;
    EXPECT_LT(column, 999999999) << message;
    keys("\r");  // still editing
    keys("y");
    // A redraw beside the long line may come in parts on a loaded machine.
    for (int waited = 0; pty_row(s, 1) != "y" && waited < 5000; waited += 20) pty_pump(s, 20);
    EXPECT_EQ(pty_row(s, 1), "y") << pty_screen(s);
}

// Keys typed during the insertion do not hide a later ^G: it still stops the work at
// once, and the keys typed before it go with the work (a Return here, which would
// otherwise open a line).
TEST_F(Editor, AbortKeyBehindTypeAheadStopsAHugeCountedInsertion) {
    for (const char* typed : {"\r", "ab\r"}) {
        SCOPED_TRACE(typed);
        start();
        pty_send(s, "\x15" "999999999" "x");
        pty_pump(s, 20);
        pty_send(s, typed);
        pty_pump(s, 20);
        pty_send(s, "\x07");
        EXPECT_TRUE(pty_wait_for_text(s, "[Aborted]", 5000)) << pty_screen(s);  // not seen until the end before
        // Where "yq" went, by buffer-position: on the second line, not a third.
        pty_send(s, "\ryq\x18=");
        EXPECT_TRUE(pty_wait_for_text(s, "Line 2/3 Col 2/2 ", 10000)) << pty_screen(s);
        pty_stop(s);
        s = PtySession{};
    }
}

}  // namespace
