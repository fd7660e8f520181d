// Screens in a real terminal: a resize reaches every screen, each laid out again
// when it is next shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/editor_fixture.h"
#include "e2e/pty_session.h"

namespace {

class Screens : public PtyEditorFixture {
protected:
    Screens() { answer_wait_ms = 500; }
    void start(const std::string& text) {
        PtyOptions o;
        o.args = {"a.txt"};
        o.files = {{"a.txt", text}};
        PtyEditorFixture::start(o);
    }
    void command(const std::string& line) { keys("\x1b\x18" + line + "\r"); }
};

TEST_F(Screens, AResizeReachesTheScreenShownLater) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "line " + std::to_string(i) + "\n";
    start(text);
    command("find-screen TWO");
    keys("\x18" "2");  // TWO has two windows
    ASSERT_EQ(mode_line_rows().size(), 2u) << pty_screen(s);
    command("cycle-screens");  // back to MAIN
    ASSERT_EQ(mode_line_rows().size(), 1u) << pty_screen(s);
    pty_resize(s, 12, 40);
    pty_wait_quiet(s, 300);
    command("cycle-screens");
    std::vector<int> modes = mode_line_rows();
    ASSERT_EQ(modes.size(), 2u) << "both windows of TWO share the smaller terminal\n" << pty_screen(s);
    EXPECT_EQ(modes.back(), 10) << pty_screen(s);
    for (int m : modes) EXPECT_EQ(pty_row(s, m).size(), 40u) << pty_row(s, m);
    // The cursor is kept within the narrower width on a long line.
    keys(std::string(50, 'x'));
    int r, c;
    pty_cursor(s, r, c);
    EXPECT_LT(c, 40);
}

}  // namespace
