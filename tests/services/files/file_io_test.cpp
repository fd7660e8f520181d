// Line reading and writing rules, the line buffer, $lterm, the cipher, temp names.
#include "services/files/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <vector>

#include "services/files/file_test_support.h"
#include "services/files/temp_name.h"

namespace {

// Starts each test from a reset reader and a default file_state, which is global: an lterm or
// open_error left by one test would otherwise reach the next.
class FileIoTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_io_reset();
        file_state = FileState{};
    }
    void TearDown() override { file_io_reset(); }
    ScratchDir dir;
};

struct ReadOutcome {
    std::vector<std::string> lines;
    FileStatus last = FILE_OK;
};

// Reads a whole file as the lines file_get_line hands out, up to the first status that is not
// FILE_OK. A file that cannot be opened gives no lines and FILE_NOT_FOUND.
ReadOutcome read_lines(const std::string& name) {
    ReadOutcome out;
    if (file_open_read(name) != FILE_OK) {
        out.last = FILE_NOT_FOUND;
        return out;
    }
    const char* text;
    int32_t length;
    while ((out.last = file_get_line(text, length)) == FILE_OK) {
        // A terminator follows the line, although length alone says where it ends, as a NUL may be
        // part of the text.
        EXPECT_EQ(text[length], '\0');
        // Copied at once: the text lies in the line buffer, which the next call refills and may
        // resize.
        out.lines.emplace_back(text, static_cast<size_t>(length));
    }
    file_close();
    return out;
}

struct RuleCase {
    const char* label;
    std::string bytes;
    std::vector<std::string> lines;
    bool stopped_early;  // a control-Z with bytes after it
    bool crlf = false;   // every line end was CR LF (saves write them back)
};

TEST_F(FileIoTest, ReadingRules) {
    // 65535 letters and the CR make 65536 bytes, so the LF opens the next block and the reader has
    // to carry the CR over before it can tell a line end from data.
    std::string big(65535, 'x');  // the CR is the last byte of the first read block
    // A run of CRs before an LF goes with the line end, but crlf holds only if every line end had
    // exactly one, so CR CR LF gives clean lines with crlf false. A last line without a line end
    // does not count against it. Control-Z ends the text, with the bytes before it kept as a line,
    // and is an early stop only if more bytes follow. The NUL case passes its length, 6, since the
    // literal would otherwise end at its first NUL.
    const RuleCase cases[] = {
        {"LF", "a\nb\n", {"a", "b"}, false},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}, false, true},
        {"CR LF, last line without a line end", "a\r\nb", {"a", "b"}, false, true},
        {"CR LF and one LF", "a\r\nb\nc\r\n", {"a", "b", "c"}, false, false},
        {"one empty CR LF line", "\r\n", {""}, false, true},
        {"CR LF up to a control-Z", "a\r\nb\r\n\x1a" "c\n", {"a", "b"}, true, true},
        {"CR CR LF", "a\r\r\nb\r\r\r\n", {"a", "b"}, false},
        {"CR inside a line stays", "a\rb\n", {"a\rb"}, false},
        {"last line without LF", "a\nb", {"a", "b"}, false},
        {"trailing LFs add only their empty lines", "a\n\n\n", {"a", "", ""}, false},
        {"CRs after the last LF add nothing", "a\n\r\r", {"a"}, false},
        {"empty file", "", {}, false},
        {"one empty line", "\n", {""}, false},
        {"control-Z mid-file", "a\nb\x1a" "c\nd\n", {"a", "b"}, true},
        {"control-Z as the last byte", "a\n\x1a", {"a"}, false},
        {"NUL is data", std::string("a\0b\n\0\n", 6), {std::string("a\0b", 3), std::string(1, '\0')}, false},
        {"bytes that are not UTF-8", "\xff\xfe\x80\xc3\n\xe2\x82\n", {"\xff\xfe\x80\xc3", "\xe2\x82"}, false},
        {"CR LF split across read blocks", big + "\r\nz\n", {big, "z"}, false},
        {"long lines, all CR LF", big + "\r\nz\r\n" + big + "\r\n", {big, "z", big}, false, true},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::string name = dir / "f";
        write_file(name, c.bytes);
        ReadOutcome got = read_lines(name);
        EXPECT_EQ(got.last, FILE_END);
        EXPECT_EQ(got.lines, c.lines);
        // Both flags are read after file_close, which therefore must not clear them.
        EXPECT_EQ(file_state.stopped_at_eof_mark, c.stopped_early);
        EXPECT_EQ(file_state.read_crlf, c.crlf);
    }
}

// 1000 letters and a terminator need 1001 bytes, and doubling from 128 gives 256, 512, 1024. The
// short line brings the size back to 128, so one long line does not hold its memory for the rest
// of the file.
TEST_F(FileIoTest, LineBufferGrowsByDoublingAndShrinksAfterALongLine) {
    write_file(dir / "f", std::string(1000, 'a') + "\nb\n" + std::string(5'000'000, 'c') + "\n");
    ASSERT_EQ(file_open_read(dir / "f"), FILE_OK);
    const char* text;
    int32_t length;
    ASSERT_EQ(file_get_line(text, length), FILE_OK);
    EXPECT_EQ(length, 1000);
    EXPECT_EQ(file_state.file_line_size, 1024);
    ASSERT_EQ(file_get_line(text, length), FILE_OK);
    EXPECT_EQ(std::string(text, 1), "b");
    EXPECT_EQ(file_state.file_line_size, 128);
    ASSERT_EQ(file_get_line(text, length), FILE_OK);
    EXPECT_EQ(length, 5'000'000);  // far past 32767: lines are 32-bit
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), std::string(5'000'000, 'c'));
    EXPECT_EQ(file_get_line(text, length), FILE_END);
    EXPECT_EQ(file_get_line(text, length), FILE_END);
    file_close();
    EXPECT_EQ(file_state.file_line_size, 0);
}

TEST_F(FileIoTest, OpenRefusesWhatIsNotARegularFileAndTellsWhy) {
    EXPECT_EQ(file_open_read(dir / "missing"), FILE_NOT_FOUND);
    // A missing file and a refused one both return FILE_NOT_FOUND; open_error tells them apart,
    // staying empty when there is just no file.
    EXPECT_EQ(file_state.open_error, "");
    mkdir((dir / "sub").c_str(), 0755);
    EXPECT_EQ(file_open_read(dir / "sub"), FILE_NOT_FOUND);
    EXPECT_EQ(file_state.open_error, "Is a directory");
    mkfifo((dir / "fifo").c_str(), 0644);  // must not hang waiting for a writer
    EXPECT_EQ(file_open_read(dir / "fifo"), FILE_NOT_FOUND);
    EXPECT_EQ(file_state.open_error, "Not a regular file");
    EXPECT_FALSE(file_exists(dir / "sub"));
    EXPECT_FALSE(file_exists(dir / "fifo"));
    EXPECT_FALSE(file_exists(dir / "missing"));
    write_file(dir / "f", "x");
    EXPECT_TRUE(file_exists(dir / "f"));
    if (geteuid() != 0) {
        chmod((dir / "f").c_str(), 0);
        EXPECT_EQ(file_open_read(dir / "f"), FILE_NOT_FOUND);
        EXPECT_NE(file_state.open_error, "");
    }
}

TEST_F(FileIoTest, LineEndsWrittenFollowLterm) {
    struct { std::string lterm, expected; } cases[] = {
        {"", "one\ntwo\n\n"},
        {"\r\n", "one\r\ntwo\r\n\r\n"},
        {"XY", "oneXYtwoXYXY"},
    };
    for (const auto& c : cases) {
        file_state.lterm = c.lterm;
        ASSERT_EQ(file_open_write(dir / "out", "w"), FILE_OK);
        // The third line is empty and writes its line end alone, hence the doubled end in each
        // expected text.
        for (std::string_view line : {"one", "two", ""})
            ASSERT_EQ(file_put_line(line.data(), static_cast<int32_t>(line.size())), FILE_OK);
        ASSERT_EQ(file_close(), FILE_OK);
        EXPECT_EQ(read_file(dir / "out"), c.expected);
    }
    file_state.lterm.clear();
    ASSERT_EQ(file_open_write(dir / "out", "a"), FILE_OK);
    ASSERT_EQ(file_put_line("3", 1), FILE_OK);
    ASSERT_EQ(file_close(), FILE_OK);
    EXPECT_EQ(read_file(dir / "out"), "oneXYtwoXYXY3\n");
}

TEST_F(FileIoTest, ReadOfLongBinaryLinesRoundTrips) {
    std::mt19937 rng(7);
    std::string bytes;
    for (int i = 0; i < 300'000; i++) {
        char c = static_cast<char>(rng() & 0xFF);
        // These three might not come back as they went in: LF splits the line, control-Z ends the
        // text, and a CR just before the LF is dropped. What remains makes one line of 300,000
        // bytes.
        if (c == '\n' || c == '\r' || c == 26) c = 'q';
        bytes += c;
    }
    bytes += "\n";
    write_file(dir / "bin", bytes);
    ReadOutcome got = read_lines(dir / "bin");
    ASSERT_EQ(got.lines.size(), 1u);
    ASSERT_EQ(file_open_write(dir / "copy", "w"), FILE_OK);
    ASSERT_EQ(file_put_line(got.lines[0].data(), static_cast<int32_t>(got.lines[0].size())), FILE_OK);
    ASSERT_EQ(file_close(), FILE_OK);
    EXPECT_EQ(read_file(dir / "copy"), bytes);
}

// One function works both ways: a second crypt_text from the same reset state undoes the first.
// The lengths lie between 0 and 399, and the fixed seed gives the same 50 texts on each run.
TEST(Cipher, RoundTripIsExactAndLeavesNonPrintablesAlone) {
    std::mt19937 rng(42);
    for (int trial = 0; trial < 50; trial++) {
        std::string plain;
        for (int i = 0, n = static_cast<int>(rng() % 400); i < n; i++) plain += static_cast<char>(rng() & 0xFF);
        std::string text = plain;
        crypt_reset();
        crypt_text(text.data(), static_cast<int32_t>(text.size()));
        uint32_t state = file_state.crypt_state;
        int position = file_state.crypt_position;
        for (size_t i = 0; i < plain.size(); i++) {
            unsigned char c = static_cast<unsigned char>(plain[i]);
            unsigned char o = static_cast<unsigned char>(text[i]);
            if (c < 32 || c > 126) {
                EXPECT_EQ(o, c);
            } else {
                EXPECT_TRUE(o >= 32 && o <= 126);
            }
        }
        crypt_reset();
        crypt_text(text.data(), static_cast<int32_t>(text.size()));
        EXPECT_EQ(text, plain);
        EXPECT_EQ(file_state.crypt_state, state);  // both directions move the state alike
        EXPECT_EQ(file_state.crypt_position, position);
    }
}

TEST(Cipher, NonPrintablesDoNotAdvanceTheStreamAndTextChanges) {
    std::string a = "secret words", b = "secret\t\x01\xff words";
    crypt_reset();
    crypt_text(a.data(), static_cast<int32_t>(a.size()));
    crypt_reset();
    crypt_text(b.data(), static_cast<int32_t>(b.size()));
    // b is a with three other bytes after "secret". They pass unchanged and use up no cipher step,
    // so what follows at 9 in b matches what stands at 6 in a.
    EXPECT_EQ(b.substr(0, 6), a.substr(0, 6));
    EXPECT_EQ(b.substr(9), a.substr(6));
    EXPECT_EQ(b.substr(6, 3), "\t\x01\xff");
    EXPECT_NE(a, "secret words");
    // A stream over many lines: the position counter wraps without trouble.
    std::string longer(100'000, 'e');
    crypt_reset();
    crypt_text(longer.data(), static_cast<int32_t>(longer.size()));
    EXPECT_LT(file_state.crypt_position, CRYPT_POSITION_BOUND);
    EXPECT_NE(longer.find_first_not_of('e'), std::string::npos);
}

TEST(Cipher, SameKeyTypedTwiceIsStoredTheSame) {
    std::string once = encipher_key("hunter2"), twice = encipher_key("hunter2");
    EXPECT_EQ(once, twice);
    EXPECT_NE(once, "hunter2");
    EXPECT_NE(encipher_key("hunter3"), once);
    // A stored key is cut to 127 bytes, however long the typed one.
    EXPECT_EQ(encipher_key(std::string(300, 'k')).size(), 127u);
}

// Saves a variable and puts it back when the test ends, even after a failed ASSERT; one that was
// not set is unset again.
struct EnvGuard {
    std::string name;
    std::optional<std::string> old;
    EnvGuard(const char* n) : name(n) {
        if (const char* v = getenv(n)) old = v;
    }
    ~EnvGuard() {
        if (old) setenv(name.c_str(), old->c_str(), 1);
        else unsetenv(name.c_str());
    }
};

TEST(TempName, DirectoryComesFromTmpdirThenTmpThenSlashTmp) {
    EnvGuard g1("TMPDIR"), g2("TMP");
    // Made while TMPDIR still has its old value, since ScratchDir takes its place from
    // temp_directory_path, which reads that variable.
    ScratchDir a, b;
    setenv("TMPDIR", a.path.c_str(), 1);
    setenv("TMP", b.path.c_str(), 1);
    EXPECT_EQ(temp_directory(), a.path + "/");
    setenv("TMPDIR", "", 1);  // empty counts as unset
    EXPECT_EQ(temp_directory(), b.path + "/");
    unsetenv("TMPDIR");
    setenv("TMP", "", 1);
    EXPECT_EQ(temp_directory(), "/tmp/");
    setenv("TMP", (b.path + "/").c_str(), 1);
    EXPECT_EQ(temp_directory(), b.path + "/");

    std::string one = make_temp_name(), two = make_temp_name();
    ASSERT_FALSE(one.empty());
    EXPECT_NE(one, two);
    EXPECT_EQ(one.substr(0, b.path.size() + 2), b.path + "/e");
    // The slash, the e and six more characters make the 8.
    EXPECT_EQ(one.size(), b.path.size() + 8);
    struct stat st{};
    // The name comes with its file: already created, empty, and open to its owner alone.
    ASSERT_EQ(stat(one.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 0);
    setenv("TMP", (b.path + "/missing").c_str(), 1);
    EXPECT_EQ(make_temp_name(), "");
}

}  // namespace
