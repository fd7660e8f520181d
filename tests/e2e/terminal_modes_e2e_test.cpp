// The optional modes (title, alternate screen, mouse reports, bracketed paste, the
// hidden cursor) reach only terminals that have them: the families that all do by
// name, any other terminal by what its terminfo entry lists. A bad entry, or a FIFO
// in its place, changes nothing but that: the editor starts and runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/editor_fixture.h"
#include "e2e/pty_session.h"

namespace {

// Compiles small terminfo entries byte by byte, puts them in a private directory and runs the
// editor once per terminal name with TERMINFO pointing there. Each run's raw output is then
// searched for the escape sequences of every mode in the table, and what was found must match the
// list for that terminal exactly. The entries must be on disk before the session starts, and the
// output is taken only after the editor has exited, so sequences sent on leaving count too.
void put16(std::string& out, int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// A compiled terminfo entry with the given standard strings (by number) and
// extended strings (by name).
std::string compiled_entry(const std::vector<std::pair<int, std::string>>& strings,
                           const std::vector<std::pair<std::string, std::string>>& extended = {}) {
    // The string section is indexed by position, so it must reach the highest number used: CUP 10
    // with KMOUS 355 gives 356 slots. Slots without a value stay -1, written as FF FF, which
    // terminfo reads as absent.
    int count = 0;
    for (const auto& [index, value] : strings) count = std::max(count, index + 1);
    std::vector<int> offsets(static_cast<size_t>(count), -1);
    std::string table;
    for (const auto& [index, value] : strings) {
        offsets[static_cast<size_t>(index)] = static_cast<int>(table.size());
        table += value + '\0';
    }
    std::string names = "ozfake|a terminal made by the test";
    std::string out;
    put16(out, 0432);
    put16(out, static_cast<int>(names.size() + 1));
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, static_cast<int>(table.size()));
    out += names + '\0';
    // The 16-bit numbers must start at an even offset. Here 12 header bytes, 34 name bytes and a
    // NUL make 47, so one pad byte follows.
    if (out.size() % 2) out += '\0';
    for (int o : offsets) put16(out, o);
    out += table;
    if (extended.empty()) return out;
    if (out.size() % 2) out += '\0';
    std::string values, labels;
    std::vector<int> value_at, label_at;
    for (const auto& [name, value] : extended) {
        value_at.push_back(static_cast<int>(values.size()));
        values += value + '\0';
        // Name offsets start again from 0, as terminfo counts them from the end of the values. For
        // BD and BE the values lie at 0 and 9, the names at 0 and 3.
        label_at.push_back(static_cast<int>(labels.size()));
        labels += name + '\0';
    }
    int n = static_cast<int>(extended.size());
    put16(out, 0);
    put16(out, 0);
    put16(out, n);
    // Each extended string has two offsets, one for its value and one for its name.
    put16(out, 2 * n);
    put16(out, static_cast<int>(values.size() + labels.size()));
    for (int o : value_at) put16(out, o);
    for (int o : label_at) put16(out, o);
    return out + values + labels;
}

constexpr int CUP = 10, CIVIS = 13, SMCUP = 28, TSL = 135, KMOUS = 355;
const std::string cup = "\x1b[%i%p1%d;%p2%dH";

struct Mode {
    const char* name;
    // Prefixes, so that one entry matches both switching on and off: "\x1b[?1049" is found before
    // "h" and before "l".
    std::vector<std::string> sequences;  // any of them shows the mode was sent
};
const Mode modes[] = {
    {"title", {"\x1b]2;OzminWrite", "\x1b[22;2t", "\x1b[23;2t"}},
    {"alternate screen", {"\x1b[?1049"}},
    {"mouse", {"\x1b[?1000", "\x1b[?1002", "\x1b[?1003", "\x1b[?1006"}},
    {"bracketed paste", {"\x1b[?2004"}},
    {"cursor visibility", {"\x1b[?25"}},
};

class TerminalModes : public PtyEditorFixture {
protected:
    std::filesystem::path terminfo;
    void SetUp() override {
        terminfo = std::filesystem::temp_directory_path() / ("ozmin-e2e-terminfo-" + std::to_string(::getpid()));
        // Terminfo looks an entry up in a subdirectory named after its first letter, here "o".
        std::filesystem::create_directories(terminfo / "o");
        std::ofstream(terminfo / "o" / "ozfake-screen-mouse", std::ios::binary)
            << compiled_entry({{CUP, cup}, {SMCUP, "\x1b[?1049h"}, {KMOUS, "\x1b[M"}});
        std::ofstream(terminfo / "o" / "ozfake-all", std::ios::binary)
            << compiled_entry({{CUP, cup}, {CIVIS, "\x1b[?25l"}, {SMCUP, "\x1b[?1049h"}, {TSL, "\x1b]2;"}, {KMOUS, "\x1b[<"}},
                              {{"BD", "\x1b[?2004l"}, {"BE", "\x1b[?2004h"}});
        std::ofstream(terminfo / "o" / "ozfake-title-ext", std::ios::binary)
            << compiled_entry({{CUP, cup}}, {{"TS", "\x1b]0;"}});
        // The length is given because the bytes contain a NUL, at which a plain C string would
        // end.
        std::ofstream(terminfo / "o" / "ozfake-junk", std::ios::binary) << std::string("\x1a\x01\x30\x00\xff\xff\xff\x7f", 8);
        // Nothing ever writes to this FIFO, so a plain blocking open for reading would hang the
        // editor.
        mkfifo((terminfo / "o" / "ozfake-fifo").c_str(), 0600);
    }
    void TearDown() override {
        PtyEditorFixture::TearDown();
        std::filesystem::remove_all(terminfo);
    }
    // Everything one session wrote, from start to exit.
    std::string session_output(const std::string& term) {
        pty_stop(s);
        s = PtySession{};
        PtyOptions o;
        o.term = term;
        o.environment = {{"TERMINFO", terminfo.string()}};
        start(o);
        // A fatal assertion inside start() returns only from start(), so the failure has to be
        // checked here before keys are sent.
        if (HasFatalFailure()) return {};
        // The "x" changes the buffer, which is why ^X^C below needs the "y"; a mouse press and
        // release follow it.
        keys("x\x1b[<0;3;3M\x1b[<0;3;3m");
        keys("\x18\x03y");  // ^X^C, leaving the changed buffer
        EXPECT_TRUE(pty_wait_exit(s)) << term << "\n" << pty_screen(s);
        return s.output;
    }
};

TEST_F(TerminalModes, OnlyTheModesTheTerminalHasAreSent) {
    struct Case {
        std::string term;
        std::vector<std::string> wanted;  // names of the modes sent; the others must not be
    } cases[] = {
        {"vt100", {}},
        {"xterm-256color", {"title", "alternate screen", "mouse", "bracketed paste", "cursor visibility"}},
        {"xterm", {"title", "alternate screen", "mouse", "bracketed paste", "cursor visibility"}},
        {"tmux-256color", {"title", "alternate screen", "mouse", "bracketed paste", "cursor visibility"}},
        {"screen.xterm-256color", {"title", "alternate screen", "mouse", "bracketed paste", "cursor visibility"}},
        {"rxvt-unicode-256color", {"title", "alternate screen", "mouse", "bracketed paste", "cursor visibility"}},
        {"linux", {"alternate screen", "mouse", "bracketed paste", "cursor visibility"}},
        {"ozfake-screen-mouse", {"alternate screen", "mouse"}},
        {"ozfake-all", {"title", "alternate screen", "mouse", "bracketed paste", "cursor visibility"}},
        {"ozfake-title-ext", {"title"}},
        {"ozfake-junk", {}},
        {"ozfake-fifo", {}},
        {"ozfake-no-entry", {}},
    };
    for (const Case& c : cases) {
        std::string out = session_output(c.term);
        ASSERT_FALSE(HasFatalFailure()) << c.term;
        for (const Mode& m : modes) {
            // Checked both ways: for "linux" the title is not wanted, so finding any one title
            // sequence fails, as does missing a wanted mode.
            bool want = std::find(c.wanted.begin(), c.wanted.end(), m.name) != c.wanted.end();
            bool sent = false;
            for (const std::string& seq : m.sequences) sent = sent || out.find(seq) != std::string::npos;
            EXPECT_EQ(sent, want) << c.term << ": " << m.name;
        }
    }
}

}  // namespace
