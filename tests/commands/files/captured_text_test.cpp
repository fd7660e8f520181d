// The bytes between buffers and programs, and the replacement that one undo takes back.
#include "commands/files/captured_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "commands/editing_commands.h"
#include "ground/status.h"
#include "services/files/file_test_support.h"
#include "commands/files/temp_file.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/undo.h"
#include "text/view.h"

namespace {

// temp has to be declared before tmpdir, because members are built in order of declaration and the
// initializer of tmpdir reads temp.path.
class CapturedTextTest : public EditorFixture {
protected:
    ScratchDir temp;
    SavedVariable tmpdir{"TMPDIR", temp.path};
    Buffer* buffer() { return text_state.current_buffer; }
    // Replaces the text as filter-buffer does after a command's boundary.
    int replace(std::string_view bytes, bool (*abort_requested)() = nullptr) {
        TempFile file;
        EXPECT_TRUE(file);
        EXPECT_EQ(::write(file.fd.fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        // The boundary is recorded before the text changes, so that the single undo in the tests
        // below covers the whole replacement.
        record_undo(UNDO_CMND, 0, nullptr);
        // The write above left the descriptor's offset at the end of the bytes, yet the reader is
        // expected to deliver them from the start.
        CapturedLines lines(file.fd.fd);
        return replace_buffer_text(lines, abort_requested);
    }
    int undo() { return cmd_undo(FALSE, 1); }
};

// The bytes put in a file, then read back as captured lines.
std::vector<std::string> captured(std::string_view bytes) {
    TempFile file;
    EXPECT_TRUE(file);
    EXPECT_EQ(::write(file.fd.fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    CapturedLines lines(file.fd.fd);
    std::vector<std::string> got;
    // The view may point into the reader's own storage, so the loop copies each line into a string
    // before it fetches the next.
    std::string_view line;
    while (next_captured_line(lines, line)) got.emplace_back(line);
    // The loop ends the same way at the end of the data and on a read error; only an empty problem
    // tells that everything was read.
    EXPECT_EQ(lines.problem, "");
    EXPECT_EQ(lines.count, static_cast<long long>(got.size()));
    return got;
}

// Compares a buffer with bytes by way of a file, because buffer_holds_lines takes a reader and not
// a string.
bool holds(const Buffer* b, std::string_view bytes) {
    TempFile file;
    EXPECT_TRUE(file);
    EXPECT_EQ(::write(file.fd.fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    CapturedLines lines(file.fd.fd);
    return buffer_holds_lines(b, lines);
}

// Every byte value, lines of every length, a CR inside and at the end of lines.
std::string every_byte() {
    std::string s;
    // Value 10 is a line feed, so the 256 bytes already reach into a second line. The tail then
    // ends that line with two CRs and adds a third line that begins with control-Z.
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s + "\r\r\n\x1a tail\n";
}

TEST_F(CapturedTextTest, LinesEndAtLineFeedsOnly) {
    // The output is read in blocks of 128 KB: lines cut by a block's end, longer
    // than a block, or ending right at one come back whole.
    constexpr size_t BLOCK = 128 * 1024;
    // This makes 393221 bytes, which take four blocks to read.
    std::string long_line(3 * BLOCK + 5, 'x');
    // With its line feed this line is exactly 131072 bytes, so the line feed is the last byte of a
    // block. With "ab" added, the block ends between the a and the b.
    std::string to_edge(BLOCK - 1, 'e');
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // A last line without a line feed still counts, while a final line feed does not open another
    // empty line: "a" and "a\n" both give one line. The literals are split after \x1a because the
    // following c would be read as one more hex digit.
    const Case cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"a\r\nb\x1a" "c\r", {"a\r", "b\x1a" "c\r"}},
        {std::string("x\0y\n", 4), {std::string("x\0y", 3)}},
        {"first\n" + long_line + "\nlast", {"first", long_line, "last"}},
        {long_line, {long_line}},
        {to_edge + "\n" + "next\n", {to_edge, "next"}},
        {to_edge + "ab\ncd\n", {to_edge + "ab", "cd"}},
        {to_edge + "\n\n", {to_edge, ""}},
    };
    // Some rows are hundreds of kilobytes long, so a failure prints just the first 40 bytes.
    for (const Case& c : cases) EXPECT_EQ(captured(c.bytes), c.lines) << c.bytes.substr(0, 40);
}

TEST_F(CapturedTextTest, BytesGoOutAndComeBackExactly) {
    std::string bytes = every_byte();
    set_current_text(bytes);
    TempFile file;
    ASSERT_TRUE(file);
    EXPECT_EQ(write_buffer_lines(buffer(), file.fd.fd), "");
    std::string back;
    EXPECT_EQ(read_whole_file(file.fd.fd, back), "");
    EXPECT_EQ(back, bytes);
    EXPECT_TRUE(holds(buffer(), back));
    EXPECT_FALSE(holds(buffer(), back + "more\n"));
    // Cutting three bytes turns the last line from control-Z and " tail" into control-Z and " ta".
    // The comparison has to notice a text that ends early as well as one that goes on too long.
    EXPECT_FALSE(holds(buffer(), back.substr(0, back.size() - 3)));
}

TEST_F(CapturedTextTest, AWriteThatFailsSaysWhy) {
    set_current_text("some text\n");
    // On Linux this device opens normally and fails writes with ENOSPC, so the error comes from
    // the write and not from the open.
    int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write_buffer_lines(buffer(), fd), "No space left on device");
    ::close(fd);
}

TEST_F(CapturedTextTest, OneUndoTakesTheReplacementBack) {
    struct Case {
        std::string before, after;
    };
    const Case cases[] = {
        {"b\na\nc\n", "a\nb\nc\n"},
        {"one\n", ""},
        {"", "new\ntext\n"},
        {"\n\n\n", "x\n"},
        {"x\n", "\n\n"},
        {"keep\r\n", "cr\rinside\r\n\x1a\n"},
        {every_byte(), "short\n"},
        {"short\n", every_byte()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before + " -> " + c.after);
        set_current_text(c.before);
        ASSERT_EQ(replace(c.after), TRUE);
        EXPECT_EQ(current_text(), c.after);
        View* v = text_state.current_view;
        // The view has to be moved onto a line of the new text, since the line it stood on went
        // away with the old text.
        EXPECT_EQ(v->dot_line, buffer()->header_line->next);
        EXPECT_EQ(v->dot_offset, 0);
        ASSERT_EQ(undo(), TRUE);
        EXPECT_EQ(current_text(), c.before);
        // Drops this row's records, so that they cannot take part in the undo of the next row.
        discard_undo(buffer());
    }
}

TEST_F(CapturedTextTest, AReplacementStoppedOrUnreadablePutsTheOldTextBack) {
    std::string before = "one\ntwo\nthree\n";
    std::string after;
    // 20000 lines, so that an abort check made only now and then still comes up during the work.
    for (int i = 0; i < 20000; ++i) after += std::to_string(i) + "\n";
    set_current_text(before);
    // ABORT tells a stop by the user from a failed read, which gives FALSE below; in both cases
    // the old text must be back.
    EXPECT_EQ(replace(after, [] { return true; }), ABORT);
    EXPECT_EQ(current_text(), before);
    // An output that cannot be read: a descriptor open for writing only.
    int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The replace helper makes a readable file of its own, so this case records the boundary and
    // builds the reader by hand.
    record_undo(UNDO_CMND, 0, nullptr);
    CapturedLines lines(fd);
    EXPECT_EQ(replace_buffer_text(lines), FALSE);
    EXPECT_EQ(lines.problem, "Bad file descriptor");
    EXPECT_EQ(current_text(), before);
    ::close(fd);
}

TEST_F(CapturedTextTest, ALargeTextIsReplacedAndTakenBackWhole) {
    std::string before, after;
    for (int i = 0; i < 100000; ++i) {
        before += "line " + std::to_string(i) + " of the text before\n";
        // The new text comes to about 684 KB, more than five read blocks, so block ends fall
        // within the replacement many lines apart.
        after += std::to_string(i * 7) + "\n";
    }
    set_current_text(before);
    ASSERT_EQ(replace(after), TRUE);
    EXPECT_EQ(current_text(), after);
    ASSERT_EQ(undo(), TRUE);
    EXPECT_EQ(current_text(), before);
}

}  // namespace
