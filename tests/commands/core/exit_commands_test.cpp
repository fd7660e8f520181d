/*
 * Types key scripts that leave the editor and checks how the session ended. A session that exits
 * reports its exit status; one still running when the keys are used up reports script_ran_out,
 * which is how a refused or unanswered exit shows. The first tests use an empty session, while
 * QuickExit opens a real file in a scratch directory so that what was saved can be read back from
 * disk.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "services/core/command_core.h"
#include "services/core/hooks.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/files/file_io.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace {

using ExitCommands = EditorFixture;

TEST_F(ExitCommands, ExitStatus) {
    struct Case {
        const char* keys;
        int status;
    } cases[] = {
        {"^X ^C", 0},
        {"^U 3 ^X ^C", 3},
        {"ESC 7 ^X ^C", 7},
        {"ESC - ^X ^C", 0},
    };
    for (const Case& c : cases) {
        // The case before ended its session, so each one needs a new start.
        start({});
        SessionResult r = type_keys(c.keys);
        EXPECT_FALSE(r.script_ran_out) << c.keys;
        EXPECT_EQ(r.exit_status, c.status) << c.keys;
    }
}

// The first script stops with the question still open, so the prompt is on the message line.
// Answering n clears it and keeps both the text and the session, and the next script carries on in
// that session to answer y.
TEST_F(ExitCommands, ChangedBuffersAsk) {
    type_keys("a ^X ^C");
    EXPECT_EQ(message_line().rfind("Modified buffers exist. Leave anyway", 0), 0u) << message_line();
    start({});
    SessionResult r = type_keys("a ^X ^C n");
    EXPECT_TRUE(r.script_ran_out);
    EXPECT_EQ(message_line(), "");
    EXPECT_EQ(current_text(), "a\n");
    r = type_keys("^X ^C y");
    EXPECT_FALSE(r.script_ran_out);
    EXPECT_EQ(r.exit_status, 0);
    // With an argument nothing is asked.
    start({});
    r = type_keys("a ^U 2 ^X ^C");
    EXPECT_FALSE(r.script_ran_out);
    EXPECT_EQ(r.exit_status, 2);
}

TEST_F(ExitCommands, ExitHookCanKeepTheEditorRunning) {
    static int calls = 0;
    calls = 0;
    // Clearing GF_EXIT on the first call cancels the exit, so the x that follows is typed as text.
    // The second call leaves the flag alone and the session ends. The counter is static because
    // the lambda captures nothing.
    static const CommandEntry keep_running{"keep-running", [](int, int) {
        if (++calls == 1) core_state.gflags &= ~GF_EXIT;
        return TRUE;
    }};
    hook_state.exithook = KeyBinding{0, BIND_COMMAND, &keep_running, nullptr};
    // The x has changed the buffer; the argument 0 skips the question that would otherwise wait
    // for an answer.
    SessionResult r = type_keys("^X ^C x ESC 0 ^X ^C");
    EXPECT_FALSE(r.script_ran_out);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(current_text(), "x\n");
}

class QuickExit : public EditorFixture {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("ozmin-quick-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        file = (dir / "q.txt").string();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // start opens the file.
        std::ofstream(file) << "one\n";
        start({file});
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string file;
};

TEST_F(QuickExit, SavesChangedBuffersThenExits) {
    ASSERT_EQ(current_text(), "one\n");
    SessionResult r = type_keys("z M-Z");
    EXPECT_FALSE(r.script_ran_out);
    EXPECT_EQ(r.exit_status, 0);
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "zone");
}

// Another buffer is saved as itself: its own key enciphers it, and the current buffer
// stays the one the current window shows (a write hook sees them agree).
TEST_F(QuickExit, SavesAnotherBufferWithoutMakingItCurrent) {
    Buffer* other = find_buffer("other", true, 0);
    std::string other_file = (dir / "other.txt").string();
    other->file_name = other_file;
    ASSERT_EQ(append_line(other, "other text"), TRUE);
    other->flags |= BF_CHANGED;
    other->modes |= MD_CRYPT;
    other->key = encipher_key("secret");
    static bool agreed;
    static int writes;
    agreed = true;
    writes = 0;
    static const CommandEntry check{"check-current", [](int, int) {
        ++writes;
        agreed = agreed && text_state.current_buffer == window_state.current_window->buffer;
        return TRUE;
    }};
    hook_state.writehook = KeyBinding{0, BIND_COMMAND, &check, nullptr};
    SessionResult r = type_keys("M-Z");
    EXPECT_FALSE(r.script_ran_out);
    // Only the other buffer is marked changed, so one write is expected; the untouched q.txt is
    // not saved.
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(agreed);
    std::ifstream in(other_file, std::ios::binary);
    std::string disk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Enciphering keeps the length, so the size matches the plain text while the search for
    // "other" finds nothing.
    EXPECT_EQ(disk.size(), std::string("other text\n").size());
    EXPECT_EQ(disk.find("other"), std::string::npos);
    EXPECT_FALSE(other->flags & BF_CHANGED);
}

TEST_F(QuickExit, FailedSaveStopsAndStays) {
    Buffer* other = find_buffer("nameless", true, 0);
    other->flags |= BF_CHANGED;  // no file name: save-file refuses
    Buffer* shown = text_state.current_buffer;
    SessionResult r = type_keys("M-Z");
    EXPECT_TRUE(r.script_ran_out);
    EXPECT_EQ(text_state.current_buffer, shown);
}

}  // namespace
