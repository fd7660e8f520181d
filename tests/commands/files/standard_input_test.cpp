// "ozmin -": standard input becomes the buffer "stdin", read as a file with the same
// bytes would be, whatever the bytes are and whether it is a pipe or a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "services/core/command_core.h"
#include "ground/message.h"
#include "services/files/file_test_support.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"

namespace {

// Gives the test process another standard input and puts the old one back.
class StandardInput : public EditorFixture {
protected:
    ScratchDir dir;
    int saved_stdin = -1;
    std::string saved_cwd;

    void SetUp() override {
        saved_stdin = ::dup(STDIN_FILENO);
        char cwd[4096];
        saved_cwd = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
        ASSERT_EQ(::chdir(dir.path.c_str()), 0);
        EditorFixture::SetUp();
    }
    void TearDown() override {
        ::dup2(saved_stdin, STDIN_FILENO);
        ::close(saved_stdin);
        (void)::chdir(saved_cwd.c_str());
    }

    // Starts the editor with standard input a pipe that a writer fills with bytes.
    void start_with_pipe(const std::string& bytes, std::vector<std::string> args) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        ::dup2(fds[0], STDIN_FILENO);
        ::close(fds[0]);
        std::thread writer([&bytes, fd = fds[1]] {
            size_t done = 0;
            while (done < bytes.size()) {
                ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                if (n <= 0) break;
                done += static_cast<size_t>(n);
            }
            ::close(fd);
        });
        start(std::move(args));
        writer.join();
    }
    void start_with_file(const std::string& name, std::vector<std::string> args) {
        int fd = ::open(name.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        ::dup2(fd, STDIN_FILENO);
        ::close(fd);
        start(std::move(args));
    }
};

struct Read {
    std::string text, message;
    bool truncated = false;
};

Read what_was_read() {
    Buffer* b = text_state.current_buffer;
    return {buffer_text(b), message_state.lastmesg, (b->flags & BF_TRUNCATED) != 0};
}

TEST_F(StandardInput, ReadsAsAFileWithTheSameBytes) {
    std::string every_byte;
    for (int c = 0; c < 256; ++c) every_byte += static_cast<char>(c == 26 ? 'z' : c);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"lines", "one\ntwo\nthree\n"},
        {"carriage returns", "dos\r\nline\r\r\n"},
        {"no final line feed", "first\nlast"},
        {"empty", ""},
        {"NUL bytes", std::string("a\0b\n\0\0\n", 7)},
        {"every byte but control-Z", every_byte + "\n" + every_byte},
        {"a very long line", std::string(3 << 20, 'x') + "\nshort\n"},
        {"many lines", numbered_lines(100000)},
        {"control-Z before the end", "kept\n\x1a" "dropped\n"},
        {"control-Z at the end", "kept\n\x1a"},
    };
    for (const auto& c : cases) {
        write_file(dir / "same.bin", c.bytes);
        start({"same.bin"});
        Read as_file = what_was_read();
        for (bool pipe : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (pipe ? " through a pipe" : " from a file"));
            if (pipe) start_with_pipe(c.bytes, {"-"});
            else start_with_file(dir / "same.bin", {"-"});
            Buffer* b = text_state.current_buffer;
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->name, "stdin");
            EXPECT_EQ(b->file_name, "");
            EXPECT_FALSE(b->flags & BF_CHANGED);
            EXPECT_EQ(find_buffer("main", false, 0), nullptr);
            Read read = what_was_read();
            EXPECT_TRUE(read.text == as_file.text) << read.text.size() << " bytes, not " << as_file.text.size();
            EXPECT_EQ(read.message, as_file.message);
            EXPECT_EQ(read.truncated, as_file.truncated);
            // Standard input is no longer the pipe: programs started later get the terminal.
            struct stat st{};
            ASSERT_EQ(::fstat(STDIN_FILENO, &st), 0);
            EXPECT_FALSE(S_ISFIFO(st.st_mode));
        }
    }
}

TEST_F(StandardInput, TakesItsPlaceAmongTheFiles) {
    write_file(dir / "a.txt", "a1\n");
    start_with_pipe("piped\n", {"a.txt", "-v", "-", "-"});
    EXPECT_EQ(text_state.current_buffer->name, "a.txt");
    Buffer* in = find_buffer("stdin", false, 0);
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(in->active);
    EXPECT_EQ(buffer_text(in), "piped\n");
    EXPECT_TRUE(in->modes & MD_VIEW);
    EXPECT_EQ(find_buffer("stdin0", false, 0), nullptr) << "read twice";

    // A file of that name keeps its own buffer.
    write_file(dir / "stdin", "a file\n");
    start_with_pipe("piped\n", {"stdin", "-"});
    EXPECT_EQ(buffer_text(text_state.current_buffer), "a file\n");
    Buffer* other = find_buffer("stdin0", false, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(buffer_text(other), "piped\n");
}

TEST_F(StandardInput, ClosedStandardInputIsNoFile) {
    ::close(STDIN_FILENO);
    start({"-"});
    EXPECT_EQ(text_state.current_buffer->name, "main");
    EXPECT_EQ(find_buffer("stdin", false, 0), nullptr);
    EXPECT_EQ(message_state.lastmesg, "[Standard input is closed: not read]");
}

// Tests never read their own standard input unasked: only the program itself reads
// a pipe when no file is named.
TEST_F(StandardInput, PipeWithoutDashIsReadOnlyByTheProgram) {
    start_with_pipe("piped\n", {});
    EXPECT_EQ(text_state.current_buffer->name, "main");
    EXPECT_FALSE(core_state.read_piped_input);
}

}  // namespace
