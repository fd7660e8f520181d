// Pop-up lists: paging with "--- more ---" and the key that ends a page.
#include <string>

#include "services/core/command_core.h"
#include "display/display.h"
#include "display/drivers/memory_terminal.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/window.h"
#include "support/editor_fixture.h"
#include "support/session.h"
#include "text/buffer.h"

namespace {

const std::string dashes(42, '-');

class PopupTest : public EditorFixture {
protected:
    Buffer* list(int lines) {
        Buffer* bp = find_buffer("[Popup]", true, BF_INVISIBLE);
        for (int i = 1; i <= lines; ++i) EXPECT_EQ(append_line(bp, "entry " + std::to_string(i)), TRUE);
        return bp;
    }
    // Runs the pop-up with the given keys waiting; returns the screen at each wait.
    std::vector<std::vector<std::string>> pages(Buffer* bp, const std::string& keys) {
        std::vector<std::vector<std::string>> shown;
        memory_terminal.script = keys;
        memory_terminal.script_pos = 0;
        pages_seen = &shown;
        int (*real_get_char)() = terminal().get_char;
        saved_get_char = real_get_char;
        terminal().get_char = [] {
            std::vector<std::string> rows;
            for (int r = 0; r < memory_terminal.rows; ++r) rows.push_back(screen_row(r));
            pages_seen->push_back(rows);
            return saved_get_char();
        };
        EXPECT_EQ(popup_list(bp), TRUE);
        terminal().get_char = real_get_char;
        return shown;
    }
    static inline std::vector<std::vector<std::string>>* pages_seen = nullptr;
    static inline int (*saved_get_char)() = nullptr;
};

TEST_F(PopupTest, SixtyLinesOnTwentyFiveRows) {
    start({}, 25, 80);
    auto shown = pages(list(60), "  q");
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0][0], "entry 1");
    EXPECT_EQ(shown[0][22], "entry 23");
    EXPECT_EQ(shown[0][24], "--- more ---");
    EXPECT_EQ(shown[1][0], "entry 24");
    EXPECT_EQ(shown[1][22], "entry 46");
    EXPECT_EQ(shown[1][24], "--- more ---");
    EXPECT_EQ(shown[2][0], "entry 47");
    EXPECT_EQ(shown[2][13], "entry 60");
    EXPECT_EQ(shown[2][14], dashes);
    EXPECT_EQ(shown[2][15], "");  // no lines of the page before under the list
    EXPECT_EQ(shown[2][24], "");  // no "--- more ---" on the last page
    EXPECT_EQ(core_state.key_queue, std::deque<int>{'q'});  // "q" is left for the loop
    EXPECT_EQ(core_state.handed_back, 1u);
    EXPECT_TRUE(terminal_state.mouse_move_enabled);
    for (Window* w = window_list(); w; w = w->next) EXPECT_TRUE(w->flags & WIN_REDRAW);
}

TEST_F(PopupTest, AnotherKeyEndsTheListAndBecomesTheNextCommand) {
    start({}, 25, 80);
    set_current_text("text\n");
    auto shown = pages(list(60), "x");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(core_state.key_queue, std::deque<int>{'x'});
    EXPECT_EQ(core_state.handed_back, 1u);
    type_keys("");  // the loop takes the pending key
    EXPECT_EQ(current_text(), "xtext\n");
    EXPECT_EQ(screen_row(0), "xtext");
    EXPECT_TRUE(core_state.key_queue.empty());
}

TEST_F(PopupTest, PageSizeFollowsModeLines) {
    start({}, 25, 80);
    display_state.modeflag = false;
    auto shown = pages(list(30), "  ");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0][23], "entry 24");
    EXPECT_EQ(shown[1][0], "entry 25");
    EXPECT_TRUE(core_state.key_queue.empty());  // the space was used up
}

TEST_F(PopupTest, ExactPagesAndNoWaiting) {
    start({}, 25, 80);
    auto shown = pages(list(22), " ");  // 22 entries and the dashes: one full page
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0][22], dashes);
    EXPECT_EQ(shown[0][24], "--- more ---");

    message_state.popwait = false;
    shown = pages(list(0), "");
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(core_state.key_queue.empty());
}

TEST_F(PopupTest, EmptyBufferShowsTheDashes) {
    Buffer* bp = find_buffer("[Empty]", true, BF_INVISIBLE);
    auto shown = pages(bp, " ");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0][0], dashes);
}

}  // namespace

namespace {

std::vector<std::string> rows_after_resize;

TEST_F(PopupTest, ResizeWhileAPageWaitsDrawsThePageAgain) {
    start({}, 25, 80);
    set_current_text("window text\n");
    update_display(true);
    static int (*real_get_char)() = nullptr;
    real_get_char = terminal().get_char;
    rows_after_resize.clear();
    terminal().get_char = [] {
        if (rows_after_resize.empty()) {
            memory_terminal_resize(20, 80);
            for (int r = 0; r < memory_terminal.rows; ++r) rows_after_resize.push_back(screen_row(r));
        }
        return real_get_char();
    };
    memory_terminal.script = "q";
    memory_terminal.script_pos = 0;
    EXPECT_EQ(popup_list(list(60)), TRUE);
    terminal().get_char = real_get_char;
    ASSERT_EQ(rows_after_resize.size(), 20u);
    EXPECT_EQ(rows_after_resize[0], "entry 1");  // not the window's text
    EXPECT_EQ(rows_after_resize[17], "entry 18");
    EXPECT_EQ(rows_after_resize[19], "--- more ---");
}

}  // namespace

namespace {

// A pop-up whose terminal changes size while a page waits: the page is drawn again
// at the new size, and paging goes on from the last line that page now shows.
struct ResizeCase {
    const char* name;
    int entries;
    int rows_before, rows_after;  // terminal rows (message line included)
    std::string keys;
    // Per wait: the first and last list row shown and whether "--- more ---" is up.
    struct Page {
        std::string first, last;
        bool more;
    };
    std::vector<Page> pages;
    bool key_left;  // the last key is left for the editor loop
};

struct ResizeWatch {
    int calls = 0;
    int rows_after = 0;
    std::vector<std::vector<std::string>> screens;
    int (*real_get_char)() = nullptr;
};
ResizeWatch watch;

// The last non-empty row of the page (above the bottom mode line).
std::string last_shown(const std::vector<std::string>& screen) {
    for (size_t r = screen.size() - 2; r-- > 0;)
        if (!screen[r].empty()) return screen[r];
    return "";
}

TEST_F(PopupTest, ResizeWhileWaitingKeepsPaging) {
    // Pages hold rows - 2 lines (the bottom mode line and the message line stay).
    const ResizeCase cases[] = {
        {"short list shrunk", 18, 25, 12, " q",
         {{"entry 1", "entry 10", true}, {"entry 11", dashes, false}}, true},
        {"long list shrunk", 35, 25, 12, "    ",
         {{"entry 1", "entry 10", true}, {"entry 11", "entry 20", true},
          {"entry 21", "entry 30", true}, {"entry 31", dashes, false}}, false},
        {"long list grown", 40, 12, 25, "  ",
         {{"entry 1", "entry 23", true}, {"entry 24", dashes, false}}, false},
        {"grown until the rest fits", 15, 12, 25, "x",
         {{"entry 1", dashes, false}}, true},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        start({}, c.rows_before, 80);
        set_current_text("window text\n");
        update_display(true);
        watch = ResizeWatch{};
        watch.rows_after = c.rows_after;
        watch.real_get_char = terminal().get_char;
        terminal().get_char = [] {
            if (watch.calls++ == 0) memory_terminal_resize(watch.rows_after, 80);
            std::vector<std::string> rows;
            for (int r = 0; r < memory_terminal.rows; ++r) rows.push_back(screen_row(r));
            watch.screens.push_back(rows);
            return watch.real_get_char();
        };
        memory_terminal.script = c.keys;
        memory_terminal.script_pos = 0;
        EXPECT_EQ(popup_list(list(c.entries)), TRUE);
        terminal().get_char = watch.real_get_char;
        EXPECT_EQ(watch.screens.size(), c.pages.size());
        for (size_t i = 0; i < c.pages.size() && i < watch.screens.size(); ++i) {
            const auto& screen = watch.screens[i];
            EXPECT_EQ(screen[0], c.pages[i].first) << "page " << i;
            EXPECT_EQ(last_shown(screen), c.pages[i].last) << "page " << i;
            EXPECT_EQ(screen.back(), c.pages[i].more ? "--- more ---" : "") << "page " << i;
        }
        EXPECT_EQ(!core_state.key_queue.empty(), c.key_left);
    }
}

}  // namespace
