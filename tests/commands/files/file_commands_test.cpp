// The file commands: visiting, buffer names, reading, inserting and saving.
#include "ground/status.h"
#include "ground/message.h"
#include "commands/files/file_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include "services/core/command_core.h"
#include "services/core/editor_buffers.h"
#include "services/core/hooks.h"
#include "ground/message.h"
#include "display/screen.h"
#include "display/window.h"
#include "services/files/buffer_naming.h"
#include "services/files/file_io.h"
#include "services/files/file_read.h"
#include "services/files/file_test_support.h"
#include "services/files/file_write.h"
#include "services/macro/command_line.h"
#include "support/command_arguments.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/memory.h"
#include "text/undo.h"

namespace {

// Some tests change the working directory, which belongs to the whole process, so it is noted in
// SetUp and put back in TearDown before the scratch directory goes away.
class FileCommandsTest : public EditorFixture {
protected:
    ScratchDir dir;
    std::string old_cwd;
    void SetUp() override {
        EditorFixture::SetUp();
        old_cwd = std::filesystem::current_path();
    }
    void TearDown() override { std::filesystem::current_path(old_cwd); }
    // Runs a command with its prompts answered from a command line.
    int with_args(CommandFunction fn, std::vector<std::string> args) { return run_with_arguments(fn, std::move(args)); }
    // The same through the command's row, as a key or a command line runs it.
    int with_args(std::string_view command, std::vector<std::string> args) {
        // Going by name brings in the checks tied to the command's row, such as the restricted
        // mode tested below; the overload that takes a function calls it without them.
        return run_with_arguments(command, std::move(args));
    }
    Buffer* buffer() { return text_state.current_buffer; }
    Window* window() { return window_state.current_window; }
    std::string message() { return message_state.lastmesg; }
    int buffer_count() {
        int n = 0;
        for (Buffer* b = text_state.buffer_list; b; b = b->next) n++;
        return n;
    }
    Line* line_at(int index) {  // 0-based text line of the current buffer
        // There is no bounds check, so index must be below the number of lines.
        Line* l = buffer()->header_line->next;
        while (index-- > 0) l = l->next;
        return l;
    }
};

// Names hold at most 127 bytes: 200 n's are cut to 127. In the last row a cut at 127 would fall
// inside the two-byte character that starts after 126 a's, so that character is dropped whole. A
// trailing slash leaves an empty name.
TEST(BufferNaming, NameIsTheLastComponentKeptExactly) {
    struct { std::string file, name; } cases[] = {
        {"/usr/src/main.c", "main.c"},
        {"main.c", "main.c"},
        {"Dir/Main.C", "Main.C"},  // never lower-cased
        {"dir/", ""},
        {"a;b", "a;b"},            // ";" is an ordinary character on Linux
        {"x:y", "x:y"},
        {"d/" + std::string(200, 'n'), std::string(127, 'n')},
        {std::string(126, 'a') + "\xc3\xa9z", std::string(126, 'a')},  // no half character
    };
    for (const auto& c : cases) EXPECT_EQ(make_buffer_name(c.file), c.name) << c.file;
}

// A free name is found by adding a digit and counting it up. With main.c0 to main.c9 all taken,
// the next digit goes after the 9 and gives main.c90. A digit that was part of the original name
// is not counted up: x9 becomes x90 and not x10.
TEST_F(FileCommandsTest, UniqueNamesCountUpInTheLastDigit) {
    struct { std::vector<std::string> taken; std::string name, expected; } cases[] = {
        {{"main.c"}, "main.c", "main.c0"},
        {{"main.c", "main.c0", "main.c1"}, "main.c", "main.c2"},
        {{"x9"}, "x9", "x90"},
        {{"main.c", "main.c0", "main.c1", "main.c2", "main.c3", "main.c4", "main.c5", "main.c6",
          "main.c7", "main.c8", "main.c9"}, "main.c", "main.c90"},
        {{""}, "", "0"},
    };
    for (const auto& c : cases) {
        for (const auto& t : c.taken) find_buffer(t, true, 0);
        std::string name = c.name;
        make_unique_buffer_name(name);
        EXPECT_EQ(name, c.expected);
        // The names are freed again, because several rows rely on main.c and its numbered forms
        // being taken only as they list.
        for (const auto& t : c.taken) kill_buffer(find_buffer(t, false, 0));
    }
}

TEST_F(FileCommandsTest, FullLengthUniqueNamesStayWithinTheLimit) {
    // At 127 bytes there is no room to add a digit, so part of the name has to give way.
    std::string base(127, 'q');
    find_buffer(base, true, 0);
    std::string name = base;
    // 25 rounds go past the ten names one digit can give, so making room for a second digit is
    // covered too.
    for (int i = 0; i < 25; i++) {
        make_unique_buffer_name(name);
        ASSERT_LE(name.size(), BUFFER_NAME_MAX);
        // Looked up without creating, then created on the next line, so that each round has to
        // find yet another name.
        ASSERT_EQ(find_buffer(name, false, 0), nullptr) << name;
        find_buffer(name, true, 0);
    }
}

TEST_F(FileCommandsTest, TwoNamesOfOneFileFindTheSameBuffer) {
    std::filesystem::current_path(dir.path);
    mkdir("sub", 0755);
    write_file("sub/x.c", "int x;\n");
    ASSERT_EQ(symlink("sub", "link"), 0);
    ASSERT_EQ(visit_file("sub/x.c"), TRUE);
    Buffer* first = buffer();
    EXPECT_EQ(first->name, "x.c");
    int count = buffer_count();
    // The five spellings cover a leading dot, an absolute path, a symbolic link to the directory,
    // a step up and back down, and a doubled slash. The unchanged buffer count shows that no
    // second buffer was made and then dropped.
    for (std::string name : std::vector<std::string>{"./sub/x.c", dir / "sub/x.c", "link/x.c",
                                                       "sub/../sub/x.c", "sub//x.c"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(visit_file(name), TRUE);
        EXPECT_EQ(buffer(), first);
        EXPECT_EQ(message(), "[Old buffer]");
        EXPECT_EQ(buffer_count(), count);
    }
    // A file that does not exist yet is known by its absolute path.
    EXPECT_EQ(visit_file("sub/new.c"), FALSE);
    EXPECT_EQ(message(), "[New file]");
    Buffer* fresh = buffer();
    // There is still no such file, but the result is TRUE because its buffer now exists. The
    // linked directory has to be resolved even though the last component cannot be.
    EXPECT_EQ(visit_file("./link/new.c"), TRUE);
    EXPECT_EQ(buffer(), fresh);
}

TEST_F(FileCommandsTest, NamesThatDifferInCaseAreDifferentFiles) {
    std::filesystem::current_path(dir.path);
    write_file("Main.c", "upper\n");
    write_file("main.c", "lower\n");
    ASSERT_EQ(visit_file("Main.c"), TRUE);
    EXPECT_EQ(buffer()->name, "Main.c");
    EXPECT_EQ(buffer()->file_name, "Main.c");
    ASSERT_EQ(visit_file("main.c"), TRUE);
    EXPECT_EQ(buffer()->name, "main.c");
    EXPECT_EQ(current_text(), "lower\n");
}

TEST_F(FileCommandsTest, SecondMainCFromAMacroTakesTheProposalWithoutAQuestion) {
    mkdir((dir / "a").c_str(), 0755);
    mkdir((dir / "b").c_str(), 0755);
    write_file(dir / "a/main.c", "a\n");
    write_file(dir / "b/main.c", "b\n");
    ASSERT_EQ(with_args(cmd_find_file, {dir / "a/main.c"}), TRUE);
    // The single argument answers the file prompt. With main.c taken, the proposal main.c0 is used
    // and no second argument is needed.
    ASSERT_EQ(with_args(cmd_find_file, {dir / "b/main.c"}), TRUE);
    EXPECT_EQ(buffer()->name, "main.c0");
    EXPECT_EQ(current_text(), "b\n");
}

TEST_F(FileCommandsTest, SecondMainCFromTheKeyboardAsksForTheName) {
    mkdir((dir / "a").c_str(), 0755);
    mkdir((dir / "b").c_str(), 0755);
    write_file(dir / "a/main.c", "a\n");
    write_file(dir / "b/main.c", "b\n");
    ASSERT_EQ(visit_file(dir / "a/main.c"), TRUE);
    // type_keys takes one key or quoted text per line. These keys stop right after the file name,
    // so the next question is left standing in the message line.
    std::string find_b = "^X^F\n\"" + dir / "b/main.c" + "\"\nRET";
    type_keys(find_b);
    EXPECT_EQ(message_line(), "Buffer name[main.c0]:");
    // Until the question is answered the first buffer must remain the current one.
    EXPECT_EQ(buffer()->name, "main.c");
    // An empty reply takes the proposal.
    type_keys(find_b + "\nRET");
    EXPECT_EQ(buffer()->name, "main.c0");
    EXPECT_EQ(current_text(), "b\n");
    // A typed name that is free is taken as it stands.
    mkdir((dir / "c").c_str(), 0755);
    write_file(dir / "c/main.c", "c\n");
    type_keys("^X^F\n\"" + dir / "c/main.c" + "\"\nRET\n\"mine\"\nRET");
    EXPECT_EQ(buffer()->name, "mine");
    EXPECT_EQ(current_text(), "c\n");
}

TEST_F(FileCommandsTest, ReadReportsTheLineCount) {
    // Only a count of exactly 1 leads to different wording from 2: both 0 and 1 use "line". The
    // final "two" has no line feed but still counts as a line.
    struct { std::string bytes, message; } cases[] = {
        {"", "[Read 0 line]"},
        {"one\n", "[Read 1 line]"},
        {"one\ntwo", "[Read 2 lines]"},
    };
    for (const auto& c : cases) {
        write_file(dir / "f", c.bytes);
        EXPECT_EQ(read_file_into_buffer(dir / "f"), TRUE);
        EXPECT_EQ(message(), c.message);
        EXPECT_EQ(buffer()->file_name, dir / "f");
        EXPECT_FALSE(buffer()->flags & (BF_CHANGED | BF_TRUNCATED));
    }
    // The text comes from the last row; the missing line feed is not remembered, so the buffer
    // shows "two" like any other line.
    EXPECT_EQ(current_text(), "one\ntwo\n");
    EXPECT_EQ(window()->dot_line, line_at(0));
}

TEST_F(FileCommandsTest, UnreadableOrStoppedReadMarksTheBufferTruncated) {
    mkdir((dir / "sub").c_str(), 0755);
    write_file(dir / "z", "one\ntwo\x1aTHREE\n");
    // The status alone does not tell whether the text is complete: stopping at control-Z returns
    // TRUE, because the lines before it were read. The flag BF_TRUNCATED is what a later save goes
    // by.
    struct { std::string name; int status; std::string message; std::string text; } cases[] = {
        {dir / "sub", FALSE, "Cannot read file: Is a directory", ""},
        {"/dev/null", FALSE, "Cannot read file: Not a regular file", ""},
        {dir / "z", TRUE, "[STOPPED AT CONTROL-Z, Read 2 lines]", "one\ntwo\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_file_into_buffer(c.name), c.status);
        EXPECT_EQ(message(), c.message);
        EXPECT_EQ(current_text(), c.text);
        EXPECT_TRUE(buffer()->flags & BF_TRUNCATED);
    }
    // An edit and save-file asks first; anything but yes writes nothing.
    type_keys("\"X\"\n^X^S\n\"n\"");
    EXPECT_EQ(message_line(), "[Aborted]");
    // Writing the short buffer would have lost "THREE", which is why the question comes before the
    // file is opened for writing.
    EXPECT_EQ(read_file(dir / "z"), "one\ntwo\x1aTHREE\n");
    // A complete read clears the mark again.
    buffer()->flags &= ~BF_CHANGED;
    write_file(dir / "ok", "fine\n");
    // The edit above left the buffer changed; that flag was cleared first so that this read has no
    // unsaved text to ask about.
    EXPECT_EQ(read_file_into_buffer(dir / "ok"), TRUE);
    EXPECT_FALSE(buffer()->flags & BF_TRUNCATED);
}

TEST_F(FileCommandsTest, MissingFileGivesAnEmptyNamedBuffer) {
    // FALSE says that no file was read, yet the buffer is ready for use: it has the name and is
    // not truncated, so the save below works without a question.
    EXPECT_EQ(read_file_into_buffer(dir / "nothing"), FALSE);
    EXPECT_EQ(message(), "[New file]");
    EXPECT_EQ(buffer()->file_name, dir / "nothing");
    EXPECT_FALSE(buffer()->flags & BF_TRUNCATED);
    set_current_text("made");
    // The save writes nothing for an unchanged buffer, so the flag is set by hand to get past that
    // check.
    buffer()->flags |= BF_CHANGED;
    EXPECT_EQ(cmd_save_file(FALSE, 1), TRUE);
    EXPECT_EQ(read_file(dir / "nothing"), "made\n");
    EXPECT_EQ(message(), "[Wrote 1 line]");
}

TEST_F(FileCommandsTest, SaveOfAnUnchangedBufferWritesNothing) {
    write_file(dir / "f", "keep\r\n");
    ASSERT_EQ(read_file_into_buffer(dir / "f"), TRUE);
    struct stat before{};
    stat((dir / "f").c_str(), &before);
    EXPECT_EQ(cmd_save_file(FALSE, 1), TRUE);
    // The message is still the one from the read, so the save ended without reporting anything.
    EXPECT_EQ(message(), "[Read 1 line, CR LF line ends]");
    EXPECT_EQ(read_file(dir / "f"), "keep\r\n");
    struct stat after{};
    stat((dir / "f").c_str(), &after);
    // Equal bytes alone would not prove that nothing was written: a save that puts a new file in
    // place of the old one would show up as another inode number.
    EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(FileCommandsTest, SaveAsksWhenTheFileChangedOnDisk) {
    write_file(dir / "f", "mine\n");
    ASSERT_EQ(read_file_into_buffer(dir / "f"), TRUE);
    type_keys("\"A\"");
    // This text differs from the first in length as well as in content, as another program's
    // change usually would.
    write_file(dir / "f", "someone else's text\n");
    // The keys end at the question, which shows its text. The next call starts the command anew
    // and supplies the answer too.
    type_keys("^X^S");
    EXPECT_EQ(message_line(), "File changed on disk..write it out [y/n]?");
    type_keys("^X^S\n\"n\"");
    EXPECT_EQ(message_line(), "[Aborted]");
    EXPECT_EQ(read_file(dir / "f"), "someone else's text\n");
    EXPECT_TRUE(buffer()->flags & BF_CHANGED);
    type_keys("^X^S\n\"y\"");
    // The typed A stands before "mine", and the other program's text is replaced only after the
    // yes.
    EXPECT_EQ(read_file(dir / "f"), "Amine\n");
    EXPECT_FALSE(buffer()->flags & BF_CHANGED);
    // Our own save is remembered: the next one does not ask.
    type_keys("\"B\"\n^X^S");
    // Without taking note of the file's state after its own write, the editor would take that
    // write for somebody else's change and ask again.
    EXPECT_EQ(message_line(), "[Wrote 1 line]");
    EXPECT_EQ(read_file(dir / "f"), "ABmine\n");
}

TEST_F(FileCommandsTest, NarrowedBufferAsksOnSaveButNotOnWrite) {
    write_file(dir / "f", "old\n");
    ASSERT_EQ(read_file_into_buffer(dir / "f"), TRUE);
    set_current_text("visible\n");
    // Only the flag is set and no lines are really hidden, so this checks the question and not how
    // narrowing works.
    buffer()->flags |= BF_CHANGED | BF_NARROWED;
    type_keys("^X^S");
    EXPECT_EQ(message_line(), "Narrowed Buffer..write it out [y/n]?");
    type_keys("^X^S\n\"n\"");
    EXPECT_EQ(read_file(dir / "f"), "old\n");
    // write-file goes ahead without this question and writes the visible text, and the buffer then
    // takes the new name.
    EXPECT_EQ(with_args(cmd_write_file, {dir / "g"}), TRUE);
    EXPECT_EQ(read_file(dir / "g"), "visible\n");
    EXPECT_EQ(buffer()->file_name, dir / "g");
}

// Every reason to hesitate is asked about: a yes to the first does not cover the next.
TEST_F(FileCommandsTest, SaveAsksEachQuestionThatApplies) {
    write_file(dir / "f", "old\n");
    ASSERT_EQ(read_file_into_buffer(dir / "f"), TRUE);
    set_current_text("visible\n");
    // All the flags are set together, so the order is fixed as well: the truncated question comes
    // before the narrowed one.
    buffer()->flags |= BF_CHANGED | BF_NARROWED | BF_TRUNCATED;
    type_keys("^X^S");
    EXPECT_EQ(message_line(), "Truncated file..write it out [y/n]?");
    type_keys("^X^S\n\"y\"");
    EXPECT_EQ(message_line(), "Narrowed Buffer..write it out [y/n]?");
    // The two letters answer the two questions in turn, and a no at the second still leaves the
    // file untouched.
    type_keys("^X^S\n\"yn\"");
    EXPECT_EQ(message_line(), "[Aborted]");
    EXPECT_EQ(read_file(dir / "f"), "old\n");
    type_keys("^X^S\n\"yy\"");
    EXPECT_EQ(read_file(dir / "f"), "visible\n");
    EXPECT_FALSE(buffer()->flags & BF_CHANGED);
}

TEST_F(FileCommandsTest, InsertFileGoesBeforeTheDotLine) {
    write_file(dir / "ins", "A\nB\n");
    for (bool yank : {false, true}) {
        SCOPED_TRACE(yank);
        // The flag decides where the dot ends up: off, it follows the inserted lines and stays on
        // "two", now at index 3; on, it moves to the first inserted line at index 1.
        text_state.yankflag = yank;
        set_current_text("one\ntwo\nthree");
        window()->dot_line = line_at(1);
        window()->dot_offset = 2;
        // The marks start on "two" and "three", at indexes 1 and 2. Two lines go in above them, so
        // they are expected at 3 and 4.
        window()->mark_line[0] = line_at(1);
        window()->mark_offset[0] = 1;
        window()->mark_line[1] = line_at(2);
        ASSERT_EQ(with_args(cmd_insert_file, {dir / "ins"}), TRUE);
        EXPECT_EQ(current_text(), "one\nA\nB\ntwo\nthree\n");
        EXPECT_EQ(message(), "[Inserted 2 lines]");
        EXPECT_EQ(window()->dot_line, line_at(yank ? 1 : 3));
        // The dot began at offset 2, so a 0 here shows that it is set to the start of the line in
        // both modes.
        EXPECT_EQ(window()->dot_offset, 0);
        EXPECT_EQ(window()->mark_line[0], line_at(3));  // marks stay on their text
        EXPECT_EQ(window()->mark_offset[0], 1);
        EXPECT_EQ(window()->mark_line[1], line_at(4));
        EXPECT_TRUE(buffer()->flags & BF_CHANGED);
        // No undo record is left in the buffer after the insertion.
        EXPECT_EQ(buffer()->undo_list, nullptr);
    }
}

TEST_F(FileCommandsTest, InsertFileAtTheEndAndFromAMissingFile) {
    write_file(dir / "ins", "tail");
    set_current_text("one");
    // The header line stands for the place after the last text line, so inserting before it adds
    // to the end.
    window()->dot_line = buffer()->header_line;
    ASSERT_EQ(with_args(cmd_insert_file, {dir / "ins"}), TRUE);
    EXPECT_EQ(current_text(), "one\ntail\n");
    EXPECT_EQ(message(), "[Inserted 1 line]");
    // Cleared so that the check at the end can show that a failed insertion does not mark the
    // buffer as changed.
    buffer()->flags &= ~BF_CHANGED;
    EXPECT_EQ(with_args(cmd_insert_file, {dir / "missing"}), FALSE);
    EXPECT_EQ(message(), "[No such file]");
    EXPECT_FALSE(buffer()->flags & BF_CHANGED);
}

TEST_F(FileCommandsTest, WriteAppendAndChangeFileName) {
    set_current_text("text");
    buffer()->flags |= BF_CHANGED;
    // The first call has to create the file and the second to add to it; the doubled text below
    // proves both.
    ASSERT_EQ(with_args(cmd_append_file, {dir / "log"}), TRUE);
    ASSERT_EQ(with_args(cmd_append_file, {dir / "log"}), TRUE);
    EXPECT_EQ(read_file(dir / "log"), "text\ntext\n");
    // Appending does not make the log the buffer's file, unlike write-file, which takes the name
    // over.
    EXPECT_NE(buffer()->file_name, dir / "log");
    EXPECT_TRUE(buffer()->flags & BF_CHANGED);  // its own file is still unsaved
    ASSERT_EQ(with_args(cmd_change_file_name, {"elsewhere"}), TRUE);
    EXPECT_EQ(buffer()->file_name, "elsewhere");
    // An empty answer is accepted here and removes the name, which sets up the failing save below.
    ASSERT_EQ(with_args(cmd_change_file_name, {""}), TRUE);
    EXPECT_EQ(buffer()->file_name, "");
    // Without the flag the save could end before it came to look for a file name.
    buffer()->flags |= BF_CHANGED;
    EXPECT_EQ(with_args(cmd_save_file, {}), FALSE);  // from a macro: no question
    EXPECT_EQ(message(), "No file name");
}

// Typed at the keyboard, write-file asks before it replaces an existing file that is
// not the buffer's own; the buffer's own file under any name is written at once.
TEST_F(FileCommandsTest, WriteFileAsksBeforeReplacingAnotherFile) {
    write_file(dir / "own", "old own\n");
    write_file(dir / "other", "old other\n");
    mkdir((dir / "sub").c_str(), 0755);
    // The hard and the soft link both lead to the file the buffer already has, so comparing names
    // would not be enough: the file itself has to be recognized.
    ASSERT_EQ(link((dir / "own").c_str(), (dir / "hard").c_str()), 0);
    ASSERT_EQ(symlink((dir / "own").c_str(), (dir / "soft").c_str()), 0);
    // The link has a name of its own, but writing through it would replace "other", so it has to
    // ask like "other" does.
    ASSERT_EQ(symlink((dir / "other").c_str(), (dir / "to-other").c_str()), 0);
    struct Case {
        std::string name;
        bool asks;
    } cases[] = {
        {dir / "other", true},      {dir / "to-other", true},   {dir / "own", false},
        {dir / "sub/../own", false}, {dir / "hard", false},      {dir / "soft", false},
        {dir / "new", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the flag cleared, read-file has no unsaved changes to ask about.
        buffer()->flags &= ~BF_CHANGED;
        // Ties the buffer to "own" again for each row, because a successful write gives it the
        // name from the row before.
        ASSERT_EQ(with_args(cmd_read_file, {dir / "own"}), TRUE);
        set_current_text("new text");
        buffer()->flags |= BF_CHANGED;
        const std::string keys = "^X^W\n\"" + c.name + "\"\nRET";
        type_keys(keys);  // the keys end here: at the question, when there is one
        if (c.asks) {
            EXPECT_EQ(message_line(), "File exists, overwrite [y/n]?");
            EXPECT_EQ(read_file(dir / "other"), "old other\n");
            // The command is typed again from its start, this time with the answer at the end.
            type_keys(keys + "\nn");
            EXPECT_EQ(message(), "[Aborted]");
            EXPECT_EQ(read_file(dir / "other"), "old other\n");
            EXPECT_EQ(buffer()->file_name, dir / "own");
            EXPECT_TRUE(buffer()->flags & BF_CHANGED);
        } else {
            EXPECT_EQ(message(), "[Wrote 1 line]");
            // The buffer keeps the name as it was typed, such as the one through "sub/..", and not
            // its resolved form.
            EXPECT_EQ(buffer()->file_name, c.name);
        }
        // Most rows make no such file, and then this does nothing.
        std::remove((dir / "new").c_str());
    }
    // y writes, and the buffer takes the name.
    type_keys("^X^W\n\"" + dir / "other" + "\"\nRET\ny");
    EXPECT_EQ(message(), "[Wrote 1 line]");
    EXPECT_EQ(read_file(dir / "other"), "new text\n");
    EXPECT_EQ(buffer()->file_name, dir / "other");
    // From a command line nothing is asked.
    set_current_text("from a macro");
    ASSERT_EQ(with_args(cmd_write_file, {dir / "own"}), TRUE);
    EXPECT_EQ(read_file(dir / "own"), "from a macro\n");
}

TEST_F(FileCommandsTest, RestrictedAndViewModeRefusals) {
    write_file(dir / "f", "x\n");
    ASSERT_EQ(with_args(cmd_view_file, {dir / "f"}), TRUE);
    EXPECT_TRUE(buffer()->modes & MD_VIEW);
    // The save must be refused because of VIEW mode and not skipped because nothing has changed.
    buffer()->flags |= BF_CHANGED;
    EXPECT_EQ(cmd_save_file(FALSE, 1), FALSE);
    EXPECT_EQ(message(), "[Key illegal in VIEW mode]");
    EXPECT_EQ(with_args(cmd_insert_file, {dir / "f"}), FALSE);
    EXPECT_EQ(message(), "[Key illegal in VIEW mode]");
    core_state.restricted = true;
    // These are run by name, since the refusal depends on the command's row and a direct call of
    // the function would not meet it.
    for (std::string_view command : {"find-file", "view-file", "read-file", "insert-file",
                                     "write-file", "append-file", "change-file-name"}) {
        // The refusal reads the same for all of them, so the old message is cleared to show that
        // each command gave it anew.
        message_state.lastmesg.clear();
        EXPECT_EQ(with_args(command, {dir / "f"}), FALSE) << command;
        EXPECT_EQ(message(), "[That command is RESTRICTED]") << command;
    }
    // A key reaches the same refusal, before any prompt.
    type_keys("^X^F");
    EXPECT_EQ(message(), "[That command is RESTRICTED]");
    // save-file is missing from the list above: it passes the restriction and then meets the VIEW
    // mode of the buffer.
    EXPECT_EQ(with_args("save-file", {}), FALSE);  // not restricted: VIEW mode refuses it
    EXPECT_EQ(message(), "[Key illegal in VIEW mode]");
}

TEST_F(FileCommandsTest, ShowFilesListsTheDirectory) {
    write_file(dir / "alpha", "");
    write_file(dir / "beta", "");
    mkdir((dir / "gamma").c_str(), 0755);
    // Joining with an empty name gives the path of the directory itself, which answers the prompt.
    ASSERT_EQ(with_args(cmd_show_files, {dir / ""}), TRUE);
    // Looked up without creating, so a null result means that the command made no listing.
    Buffer* list = find_buffer("File List", false, 0);
    ASSERT_NE(list, nullptr);
    std::string text = buffer_text(list);
    // Entries appear with their full path, one to a line, and a directory has a slash at the end.
    // Their order is not checked.
    for (std::string name : {"alpha", "beta", "gamma/"})
        EXPECT_NE(text.find(dir / name + "\n"), std::string::npos) << text;
}

TEST_F(FileCommandsTest, ReadHookAndWriteHookRun) {
    // Static because the lambdas below become plain function pointers and so cannot capture
    // locals.
    static int reads, writes;
    reads = writes = 0;
    // The hook stores only the address of the entry, so the entry has to outlive this function.
    static const CommandEntry count_reads{"count-reads", [](int, int) { reads++; return TRUE; }};
    static const CommandEntry count_writes{"count-writes", [](int, int) { writes++; return TRUE; }};
    hook_state.readhook = {0, BIND_COMMAND, &count_reads, nullptr};
    hook_state.writehook = {0, BIND_COMMAND, &count_writes, nullptr};
    write_file(dir / "f", "x\n");
    read_file_into_buffer(dir / "f");
    // The read above must not set off the write hook, nor this write the read hook; the counts of
    // exactly 1 cover both.
    write_buffer_to_file(text_state.current_buffer, dir / "g", "w");
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(writes, 1);
}

}  // namespace

namespace {

TEST_F(FileCommandsTest, InputErrorMarksTheBufferTruncated) {
    // Reading this process's memory file from offset 0 fails with EIO at once.
    EXPECT_EQ(read_file_into_buffer("/proc/self/mem"), FALSE);
    // The result is FALSE because the read failed, and the truncated mark makes a later save ask
    // before it writes an empty text over the file.
    EXPECT_EQ(message(), "[I/O ERROR, Read 0 line]");
    EXPECT_TRUE(buffer()->flags & BF_TRUNCATED);
    EXPECT_EQ(current_text(), "");
}

TEST_F(FileCommandsTest, NoMemoryForALineKeepsWhatWasReadAndMarksTruncated) {
    write_file(dir / "f", "one\ntwo\nthree\n");
    // Allocation failures stay on until the call with 0. That call comes right after the read,
    // because the checks below need memory themselves.
    memory_fail_next(-1);
    int status = read_file_into_buffer(dir / "f");
    memory_fail_next(0);
    // Running out of memory still gives TRUE, even with no line kept, so a caller has to look at
    // the truncated flag as well as the status.
    EXPECT_EQ(status, TRUE);
    EXPECT_EQ(message(), "[OUT OF MEMORY, Read 0 line]");
    EXPECT_TRUE(buffer()->flags & BF_TRUNCATED);
}

TEST_F(FileCommandsTest, NewscreenPutsANewBufferOnAScreenOfItsOwn) {
    write_file(dir / "page.txt", "p\n");
    file_state.newscreen = true;
    ASSERT_EQ(visit_file(dir / "page.txt"), TRUE);
    EXPECT_EQ(buffer()->name, "page.txt");
    // Checked with ASSERT because the next line goes through the pointer.
    ASSERT_NE(current_screen(), nullptr);
    EXPECT_EQ(current_screen()->name, "page.txt");
    // The window of the new screen has to show the new buffer; otherwise the current buffer and
    // the current window would disagree.
    EXPECT_EQ(window()->buffer, buffer());
    EXPECT_EQ(current_text(), "p\n");
}

}  // namespace
