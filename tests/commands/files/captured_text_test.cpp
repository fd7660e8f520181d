// The bytes between buffers and programs, and the replacement that one undo takes back.
#include "commands/files/captured_text.h"

#include <fcntl.h>
#include <unistd.h>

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

class CapturedTextTest : public EditorFixture {
protected:
    ScratchDir temp;
    SavedVariable tmpdir{"TMPDIR", temp.path};
    Buffer* buffer() { return text_state.current_buffer; }
    // Replaces the text as filter-buffer does after a command's boundary.
    int replace(std::string_view bytes) {
        record_undo(UNDO_CMND, 0, nullptr);
        return replace_buffer_text(split_lines(bytes));
    }
    int undo() { return cmd_undo(FALSE, 1); }
};

// Every byte value, lines of every length, a CR inside and at the end of lines.
std::string every_byte() {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s + "\r\r\n\x1a tail\n";
}

TEST(CapturedText, LinesEndAtLineFeedsOnly) {
    struct Case {
        std::string bytes;
        std::vector<std::string_view> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"\n", {""}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"a\r\nb\x1a" "c\r", {"a\r", "b\x1a" "c\r"}},
        {std::string("x\0y\n", 4), {std::string_view("x\0y", 3)}},
    };
    for (const Case& c : cases) EXPECT_EQ(split_lines(c.bytes), c.lines) << c.bytes;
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
    EXPECT_TRUE(buffer_holds_lines(buffer(), split_lines(back)));
    EXPECT_FALSE(buffer_holds_lines(buffer(), split_lines(back + "more\n")));
    EXPECT_FALSE(buffer_holds_lines(buffer(), split_lines(back.substr(0, back.size() - 3))));
}

TEST_F(CapturedTextTest, AWriteThatFailsSaysWhy) {
    set_current_text("some text\n");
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
        EXPECT_EQ(current_text(), std::string(split_lines(c.after).empty() ? "" : c.after));
        View* v = text_state.current_view;
        EXPECT_EQ(v->dot_line, buffer()->header_line->next);
        EXPECT_EQ(v->dot_offset, 0);
        ASSERT_EQ(undo(), TRUE);
        EXPECT_EQ(current_text(), c.before);
        discard_undo(buffer());
    }
}

TEST_F(CapturedTextTest, ALargeTextIsReplacedAndTakenBackWhole) {
    std::string before, after;
    for (int i = 0; i < 100000; ++i) {
        before += "line " + std::to_string(i) + " of the text before\n";
        after += std::to_string(i * 7) + "\n";
    }
    set_current_text(before);
    ASSERT_EQ(replace(after), TRUE);
    EXPECT_EQ(current_text(), after);
    ASSERT_EQ(undo(), TRUE);
    EXPECT_EQ(current_text(), before);
}

}  // namespace
