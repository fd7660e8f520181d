// The real editor under an address-space limit: when a yank runs out of memory it
// stops at once with "%Out of memory" and the editor goes on answering keys.
#include <gtest/gtest.h>

#include <string>

#include "e2e/editor_fixture.h"

namespace {

// 1,000,000 lines of 99 letters: 100 MB, most of what the lines may take under the
// limit below.
std::string big_text() {
    std::string line = std::string("abcdefghij").append(89, 'x') + "\n";
    std::string text;
    text.reserve(line.size() * 1000000);
    for (int i = 0; i < 1000000; ++i) text += line;
    return text;
}

class MemoryLimit : public PtyEditorFixture {
protected:
    static constexpr int answer_ms = 10000;
    // The editor has read every key sent before: it answers buffer-position (^X=),
    // whose message is not an echo of the keys.
    bool answers(int timeout_ms) {
        size_t from = s.output.size();
        pty_send(s, "\x18=");
        for (int waited = 0; waited < timeout_ms; waited += 50) {
            pty_pump(s, 50);
            if (s.output.find(" Col ", from) != std::string::npos) return true;
        }
        return false;
    }
};

TEST_F(MemoryLimit, YankThatRunsOutOfMemoryFailsAtOnce) {
    PtyOptions o;
    o.files = {{"big.txt", big_text()}};
    o.program = "/bin/sh";
    o.args = {"-c", "ulimit -v 300000 && exec \"$0\" big.txt", OZMIN_BINARY};
    ASSERT_TRUE(pty_start(s, o));
    ASSERT_TRUE(pty_wait_for_text(s, "[Read 1000000 lines]", 30000)) << pty_screen(s);
    // Three regions of 50,000 lines are killed and yanked back (300,000 undo records),
    // then the last is yanked again and again.
    for (int region = 0; region < 3; ++region) {
        pty_send(s, "\x1b \x15" "50000\x0e\x17\x19");
        ASSERT_TRUE(answers(answer_ms)) << "no answer after region " << region << "\n" << pty_screen(s);
    }
    bool out_of_memory = false;
    for (int yank = 1; yank <= 12 && !out_of_memory; ++yank) {
        pty_send(s, "\x19");
        // A yank takes a fraction of a second; one that sheds the undo history a
        // record at a time, each time from the newest, does not answer for minutes.
        ASSERT_TRUE(answers(answer_ms)) << "no answer after yank " << yank << "\n" << pty_screen(s);
        out_of_memory = s.output.find("%Out of memory") != std::string::npos;
    }
    ASSERT_TRUE(out_of_memory) << "12 yanks of 5 MB fitted under the limit\n" << pty_screen(s);
    // The editor goes on: the failed yank is undone and more keys are read.
    pty_send(s, "\x1f");
    EXPECT_TRUE(answers(answer_ms)) << pty_screen(s);
    pty_send(s, "\x19");
    EXPECT_TRUE(answers(answer_ms)) << pty_screen(s);
}

}  // namespace
