// The cursor-addressing check on compiled terminfo entries written by the test.
#include "display/drivers/terminfo.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A compiled entry: names, no booleans or numbers, string_count strings with cup
// (number 10) present or absent.
std::string entry(int magic, int string_count, bool cup) {
    // Eighteen characters and a zero byte make 19. With the 12-byte header and one boolean that is
    // 32, already even, so these names need no padding byte.
    std::string names = "fake|test terminal";
    std::string out;
    auto put16 = [&](int v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    // The table holds cup alone, at offset 0.
    std::string table = "\x1b[%i%p1%d;%p2%dH";
    table += '\0';
    put16(magic);
    put16(static_cast<int>(names.size() + 1));
    put16(1);  // one boolean: the header is then padded to an even offset
    put16(2);
    put16(string_count);
    put16(static_cast<int>(table.size()));
    out += names;
    out += '\0';
    out += '\1';
    if (out.size() % 2) out += '\0';
    for (int i = 0; i < 2; ++i) {
        put16(80);
        // The 01036 format stores numbers in 32 bits, low half first, so each 80 is followed by a
        // zero half. Offsets stay 16 bits wide in both formats.
        if (magic == 01036) put16(0);
    }
    // 0xFFFF marks a string as absent. With string_count 5 the loop never reaches number 10, so
    // such an entry has no cup even when cup is true.
    for (int i = 0; i < string_count; ++i) put16(i == 10 && cup ? 0 : 0xFFFF);
    out += table;
    return out;
}

class Terminfo : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's
        // directory.
        dir = std::filesystem::temp_directory_path() / ("ozmin-terminfo-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "f");
        std::filesystem::create_directories(dir / "67");  // hashed directory form ('g')
        setenv("TERMINFO", dir.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("TERMINFO");
        std::filesystem::remove_all(dir);
    }
    void write(const std::string& sub, const std::string& name, const std::string& bytes) {
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before a lookup reads it.
        std::ofstream(dir / sub / name, std::ios::binary) << bytes;
    }
};

TEST_F(Terminfo, FindsTheCupCapability) {
    write("f", "fake-cup", entry(0432, 20, true));
    write("f", "fake-nocup", entry(0432, 20, false));
    write("f", "fake-wide", entry(01036, 20, true));
    write("f", "fake-few", entry(0432, 5, true));
    // Thirty bytes end just after the names, before their zero byte, so the sections the header
    // announces are not there. The answer is then unknown, not no.
    write("f", "fake-cut", entry(0432, 20, true).substr(0, 30));
    write("f", "fake-junk", "not a terminfo entry");
    write("67", "gfake", entry(0432, 20, false));
    EXPECT_EQ(terminfo_cursor_addressing("fake-cup"), CursorAddressing::yes);
    EXPECT_EQ(terminfo_cursor_addressing("fake-nocup"), CursorAddressing::no);
    EXPECT_EQ(terminfo_cursor_addressing("fake-wide"), CursorAddressing::yes);
    EXPECT_EQ(terminfo_cursor_addressing("fake-few"), CursorAddressing::no);
    EXPECT_EQ(terminfo_cursor_addressing("fake-cut"), CursorAddressing::unknown);
    EXPECT_EQ(terminfo_cursor_addressing("fake-junk"), CursorAddressing::unknown);
    EXPECT_EQ(terminfo_cursor_addressing("gfake"), CursorAddressing::no);
    EXPECT_EQ(terminfo_cursor_addressing("fake-missing-entry"), CursorAddressing::unknown);
    // The entry f/fake-nocup would answer no, so unknown shows that a name with slashes did not
    // lead to it.
    EXPECT_EQ(terminfo_cursor_addressing("../f/fake-nocup"), CursorAddressing::unknown);
    EXPECT_EQ(terminfo_cursor_addressing(""), CursorAddressing::unknown);
}

// Entries that lie about their sizes, strings without an end, a FIFO or a directory
// in an entry's place: no entry, quickly, and nothing read outside the data.
TEST_F(Terminfo, BadEntriesAreNoEntries) {
    std::string good = entry(0432, 20, true);
    std::string no_end = good.substr(0, good.size() - 1);  // the last string has no NUL
    std::string huge_table = good;
    huge_table[10] = '\xff';
    huge_table[11] = '\x7f';
    std::string negative = good;
    negative[4] = '\xff';
    negative[5] = '\xff';
    std::string even = good.size() % 2 ? good + '\0' : good;
    // An extended header whose table runs far past the data.
    std::string cut_extended = even + std::string("\0\0\0\0\x01\0\x02\0\x7f\x7f\0\0\0\0", 14);
    write("f", "fake-no-end", no_end);
    write("f", "fake-huge", huge_table);
    write("f", "fake-negative", negative);
    write("f", "fake-cut-extended", cut_extended);
    std::filesystem::create_directories(dir / "f" / "fake-dir");
    ASSERT_EQ(mkfifo((dir / "f" / "fake-fifo").c_str(), 0600), 0);
    EXPECT_FALSE(terminfo_entry("fake-no-end").cursor_addressing);
    EXPECT_FALSE(terminfo_entry("fake-huge").found);
    EXPECT_FALSE(terminfo_entry("fake-negative").found);
    TerminfoEntry cut = terminfo_entry("fake-cut-extended");
    EXPECT_TRUE(cut.found);
    EXPECT_TRUE(cut.cursor_addressing);
    EXPECT_FALSE(cut.bracketed_paste);
    EXPECT_FALSE(terminfo_entry("fake-dir").found);
    EXPECT_FALSE(terminfo_entry("fake-fifo").found);
    EXPECT_FALSE(terminfo_entry("fake\x1b").found);
    // Every cut of a well-formed entry with extended strings parses without reading past it.
    std::string full = even + std::string("\0\0\0\0\x01\0\x02\0\x0c\0\0\0\0\0\x1b[?2004h\0BE\0", 26);
    EXPECT_TRUE(terminfo_parse(reinterpret_cast<const unsigned char*>(full.data()), full.size()).bracketed_paste);
    for (size_t n = 0; n < full.size(); ++n) {
        std::vector<unsigned char> bytes(full.begin(), full.begin() + static_cast<long>(n));
        TerminfoEntry e = terminfo_parse(bytes.data(), bytes.size());
        EXPECT_FALSE(e.bracketed_paste) << n;
    }
}

// Uses the system's own entry, which is why Terminfo::TearDown() has to remove TERMINFO.
TEST(TerminfoSystem, DumbCannotAddressTheCursor) {
    if (!std::filesystem::exists("/lib/terminfo/d/dumb") && !std::filesystem::exists("/usr/share/terminfo/d/dumb"))
        GTEST_SKIP() << "no system terminfo";
    EXPECT_EQ(terminfo_cursor_addressing("dumb"), CursorAddressing::no);
}

}  // namespace
