#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "services/core/command_core.h"
#include "services/core/hooks.h"
#include "display/window.h"
#include "services/macro/command_line.h"
#include "top/macro/interpreter_fixture.h"
#include "services/macro/macro_state.h"
#include "top/macro/procedure_commands.h"
#include "support/scratch_home.h"

namespace fs = std::filesystem;

namespace {

// A scratch directory that is the current directory and HOME, with an empty PATH.
class MacroFiles : public EditorFixture {
protected:
    void SetUp() override {
        enter_scratch_home(home, "ozmin-macro-files-");
        EditorFixture::SetUp();
    }
    void TearDown() override { leave_scratch_home(home); }
    void write(const std::string& name, const std::string& text) { std::ofstream(home.dir / name) << text; }

    ScratchHome home;
};

TEST_F(MacroFiles, AFileThatRunsToItsEndLeavesNoBuffer) {
    write("ok.cmd", "insert-string a\nstore-procedure p\ninsert-string p\n!endm\n");
    EXPECT_EQ(run_macro_file("ok.cmd"), TRUE);
    EXPECT_EQ(current_text(), "a\n");
    EXPECT_EQ(find_buffer("ok.cmd", false, 0), nullptr);
    EXPECT_NE(find_buffer("[p]", false, 0), nullptr);
    EXPECT_EQ(text_state.current_buffer, find_buffer("main", false, 0));
}

TEST_F(MacroFiles, AReadHookThatSwitchesBuffersLeavesTheWindowsBufferCurrent) {
    write("ok.cmd", "insert-string a\n");
    find_buffer("other", true, 0);
    hook_state.readhook = KeyBinding{0, BIND_PROCEDURE, nullptr, macro_buffer("[switch]", "select-buffer other\n")};
    EXPECT_EQ(run_macro_file("ok.cmd"), TRUE);
    EXPECT_EQ(window_state.current_window->buffer->name, "other");
    EXPECT_EQ(text_state.current_buffer, window_state.current_window->buffer);
    EXPECT_EQ(current_text(), "a\n");
}

TEST_F(MacroFiles, AFailingFileKeepsItsBufferAndNamesTheLine) {
    write("bad.cmd", "insert-string a\n\nno-such-command\ninsert-string b\n");
    EXPECT_EQ(run_macro_file("bad.cmd"), FALSE);
    EXPECT_EQ(current_text(), "a\n");  // the line after the failure did not run
    Buffer* b = find_buffer("bad.cmd", false, 0);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->modes, MD_VIEW);
    EXPECT_FALSE(b->flags & BF_INVISIBLE);
    EXPECT_EQ(b->exec_count, 0);
    EXPECT_EQ(b->dot_line, b->header_line->next->next->next);  // at the failing line
    EXPECT_EQ(message_line(), "%%Macro Failed in < bad.cmd> at line 3");
    // A second run gets a buffer of its own.
    EXPECT_EQ(run_macro_file("bad.cmd"), FALSE);
    EXPECT_EQ(message_line(), "%%Macro Failed in < bad.cmd0> at line 3");
}

TEST_F(MacroFiles, ExecuteFileSearchesAndAddsCmd) {
    write("setup.cmd", "insert-string s\n");
    write("plain", "insert-string p\n");
    struct Row {
        const char* line;
        int status;
        const char* text;
    };
    const Row rows[] = {
        {"execute-file setup", TRUE, "s\n"},
        {"source setup.cmd", TRUE, "ss\n"},
        {"2 source plain", TRUE, "sspp\n"},
        {"execute-file missing", FALSE, "sspp\n"},
    };
    for (const Row& r : rows) {
        force_erase_message();
        EXPECT_EQ(run_macro_line(r.line), r.status) << r.line;
        EXPECT_EQ(current_text(), r.text) << r.line;
    }
    // From a command line the missing file is not reported; typed, it is.
    EXPECT_EQ(message_line(), "");
    type_keys("M-^S\n\"missing\"\nRET");
    EXPECT_EQ(message_line(), "%No such file as missing");
}

TEST_F(MacroFiles, AFileThatRunsItselfIsStoppedByTheDepthLimit) {
    write("self.cmd", "insert-string x\nsource self\n");
    EXPECT_EQ(run_macro_file("self.cmd"), FALSE);
    EXPECT_EQ(current_text(), std::string(MAX_EXECUTION_DEPTH, 'x') + "\n");
    EXPECT_EQ(message_line().substr(0, 38), "%%Procedures nested too deeply in < se");
    EXPECT_EQ(macro_state.execution_depth, 0);
}

TEST_F(MacroFiles, StartupFilesRun) {
    write("ozmin.rc", "insert-string default\n");
    write("setup.cmd", "insert-string named\n");
    write("error.cmd", "insert-string errors\n");
    struct Row {
        std::vector<std::string> args;
        const char* text;
    };
    const Row rows[] = {
        {{}, "default\n"},
        {{"@setup"}, "named\n"},
        {{"@missing"}, ""},  // not found still counts: no default file
        {{"-e"}, "errors\n"},
        {{"@setup", "-e"}, "namederrors\n"},
    };
    for (const Row& r : rows) {
        start(r.args);
        EXPECT_EQ(current_text(), r.text) << (r.args.empty() ? "" : r.args[0]);
    }
}

TEST_F(MacroFiles, AFailingStartupFileLetsTheEditorStartAndShowsWhy) {
    write("ozmin.rc", "insert-string a\n!while TRUE\ninsert-string b\n");
    write("a.txt", "text of a\n");
    start({"a.txt"});
    // The first file is read after the startup file, and the report waits for a key.
    EXPECT_EQ(text_state.current_buffer->name, "a.txt");
    EXPECT_TRUE(core_state.pause_pending);
    type_keys("");
    // The report comes first: the request after it is cut to the screen's width.
    EXPECT_EQ(message_line(), "%%!WHILE with no matching !ENDWHILE in < ozmin.rc> at line 4 --- Press any key");
    type_keys("x");
    EXPECT_EQ(current_text(), "text of a\n");  // the key went to the pause
    EXPECT_FALSE(core_state.pause_pending);
    EXPECT_EQ(message_line(), "");
}

// The sample startup file of data/ runs, and its procedures and keys do their work.
TEST_F(MacroFiles, TheSampleStartupFileWorks) {
    ASSERT_EQ(run_macro_file(std::string(OZMIN_SOURCE_DATA_DIR) + "ozmin-sample.cmd"), TRUE) << message_line();
    for (const char* name : {"[open-line-below]", "[duplicate-line]", "[number-lines]", "[repeat-text]"})
        EXPECT_TRUE(find_buffer(name, false, 0)) << name;
    EXPECT_EQ(bound_name_of_key("FN1"), "help");

    set_current_text("a\nb\n\nc\n");
    EXPECT_EQ(run_macro_line("number-lines"), TRUE);
    EXPECT_EQ(current_text(), "1. a\n2. b\n3. \n4. c\n");
    EXPECT_EQ(message_line(), "[4 lines numbered]");

    set_current_text("xy\n");
    EXPECT_EQ(run_macro_line("repeat-text ab 3"), TRUE);
    EXPECT_EQ(current_text(), "abababxy\n");

    set_current_text("one\ntwo\n");
    type_keys("M-J");
    EXPECT_EQ(current_text(), "one\none\ntwo\n");
    type_keys("M-I\n\"new\"");  // the dot was on the copy
    EXPECT_EQ(current_text(), "one\none\nnew\ntwo\n");
    type_keys("^XL");
    EXPECT_EQ(current_text(), "1. one\n2. one\n3. new\n4. two\n");

    // "@ozmin-sample" finds it where the startup file is looked for.
    start({"@ozmin-sample"});
    EXPECT_TRUE(find_buffer("[number-lines]", false, 0));
    EXPECT_FALSE(core_state.pause_pending) << message_line();
}

}  // namespace
