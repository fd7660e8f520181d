// Screens in a real terminal: a resize reaches every screen, each laid out again
// when it is next shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/pty_session.h"

namespace {

class Screens : public ::testing::Test {
protected:
    PtySession s;
    void start(const std::string& text) {
        PtyOptions o;
        o.args = {"a.txt"};
        o.files = {{"a.txt", text}};
        ASSERT_TRUE(pty_start(s, o));
        ASSERT_TRUE(pty_wait_for_text(s, "OzminWrite")) << pty_screen(s);
        ASSERT_TRUE(pty_wait_quiet(s)) << pty_screen(s);
    }
    void TearDown() override { pty_stop(s); }
    void keys(std::string_view bytes) {
        size_t before = s.output.size();
        pty_send(s, bytes);
        for (int i = 0; i < 25 && s.output.size() == before; ++i) pty_pump(s, 20);
        pty_wait_quiet(s);
    }
    void command(const std::string& line) { keys("\x1b\x18" + line + "\r"); }
    std::vector<int> mode_line_rows() {
        std::vector<int> rows;
        for (int r = 0; r < s.rows; ++r)
            if (pty_row(s, r).find("OzminWrite 4.00") != std::string::npos) rows.push_back(r);
        return rows;
    }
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
