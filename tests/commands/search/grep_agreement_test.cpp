// The MAGIC matcher against references it shares no code with: for patterns whose
// meaning is the same as a POSIX extended expression, the lines where forward hunts
// find a match are the lines grep prints, and replace-string putting brackets around
// every match gives the text sed gives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "services/macro/command_line.h"
#include "commands/search/search_helpers.h"
#include "support/editor_fixture.h"
#include "support/shell_run.h"

namespace {

// Several thousand lines of words, numbers, capitals and pattern characters, with
// empty lines between.
std::string make_corpus() {
    const char* words[] = {"the", "quick", "brown", "fox", "queue", "abab", "ab*", "xyz", "xxz",
                           "a.c", "abc", "Zebra", "oboe", "$5", "[x]", "9.8", "98", "x+y",
                           "aeiou", "idea", "quiet", "aqua", "cab", "ooze", "o", "e", "word_9",
                           "A1", "b2c", "^up", "end.", "ovo"};
    std::mt19937 random(12);
    std::string text;
    for (int line = 0; line < 6000; ++line) {
        int count = static_cast<int>(random() % 9);
        for (int w = 0; w < count; ++w) {
            if (w) text += random() % 5 ? " " : "  ";
            text += words[random() % std::size(words)];
            if (random() % 11 == 0) text += static_cast<char>('0' + random() % 10);
        }
        text += '\n';
    }
    return text;
}

std::string run_command(const std::string& command) { return run_shell(command).output; }

std::string shell_quoted(std::string_view s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

struct Agreement {
    const char* magic;  // ozmin MAGIC pattern
    const char* ere;    // the same as a POSIX extended expression
    bool fold;          // without EXACT mode (grep -i)
};

// Patterns whose meaning agrees: no class of "not" characters (ozmin lets those match
// a line end) and no pattern that can match across lines.
const Agreement agreements[] = {
    {"the", "the", false},
    {"THE", "THE", true},
    {"^[A-Z]", "^[A-Z]", false},
    {"[0-9][0-9]*$", "[0-9][0-9]*$", false},
    {"a.c", "a.c", false},
    {"\\<qu[a-z]*\\>", "\\<qu[a-z]*\\>", false},
    {"x+y?z", "x+y?z", false},
    {"\\(ab\\)*", "(ab)\\*", false},
    {"o.*o", "o.*o", false},
    {"[aeiou][aeiou][aeiou]", "[aeiou][aeiou][aeiou]", false},
    {"^$", "^$", false},
    {"e$", "e$", false},
    {"[.]", "[.]", false},
    {"\\$5", "\\$5", false},
    {"[A-Za-z]+[0-9]", "[A-Za-z]+[0-9]", false},
    {"9?8", "9?8", false},
    {"\\<[0-9]+\\>", "\\<[0-9]+\\>", false},
    {"^\\^up", "^\\^up", false},
    {"[\\]\\[]x", "[][]x", false},
    {"b\\(2\\)c", "b(2)c", false},
    {"ZEB.*", "ZEB.*", true},
};

class GrepAgreement : public EditorFixture {
protected:
    std::string corpus = make_corpus();
    std::filesystem::path file = std::filesystem::path(testing::TempDir()) /
                                 ("ozmin_grep_corpus." + std::to_string(getpid()) + ".txt");  // runs at once do not meet
    void SetUp() override {
        EditorFixture::SetUp();
        std::ofstream(file) << corpus;
        set_current_text(corpus);
    }
    void TearDown() override { std::filesystem::remove(file); }
};

std::set<int> hunted_lines(const char* pattern) {
    std::set<int> lines;
    Buffer* b = search_buffer();
    Window* w = search_window();
    w->dot_line = b->header_line->next;
    w->dot_offset = 0;
    EXPECT_EQ(use_pattern(pattern), TRUE) << pattern;
    while (scan_for_match(active_pattern(FORWARD), FORWARD, false, 1) == TRUE) {
        lines.insert(line_number(b, w->dot_line));
        // On to the next line: only which lines match is compared.
        if (w->dot_line == b->header_line) break;
        w->dot_line = w->dot_line->next;
        w->dot_offset = 0;
    }
    return lines;
}

TEST_F(GrepAgreement, SameLinesAsGrep) {
    for (const Agreement& a : agreements) {
        set_modes(MD_MAGIC | (a.fold ? 0 : MD_EXACT));
        std::set<int> ours = hunted_lines(a.magic);
        std::string listing = run_command(std::string("LC_ALL=C grep -n -E ") + (a.fold ? "-i " : "") + "-e " +
                                          shell_quoted(a.ere) + " " + shell_quoted(file.string()) + " | cut -d: -f1");
        std::set<int> theirs;
        size_t at = 0;
        while (at < listing.size()) {
            size_t end = listing.find('\n', at);
            theirs.insert(std::stoi(listing.substr(at, end - at)));
            at = end + 1;
        }
        ASSERT_FALSE(theirs.empty()) << "grep found nothing for " << a.ere;
        EXPECT_EQ(ours, theirs) << a.magic;
    }
}

TEST_F(GrepAgreement, ReplaceAllGivesWhatSedGives) {
    for (const Agreement& a : agreements) {
        if (std::string_view(a.magic) == "^$") continue;  // sed marks empty matches; replace stops
        set_current_text(corpus);
        set_modes(MD_MAGIC | (a.fold ? 0 : MD_EXACT));
        macro_state.cmdline_active = true;
        macro_state.arguments = {a.magic, "[&]"};
        int status = cmd_replace_string(FALSE, 1);
        macro_state.cmdline_active = false;
        ASSERT_EQ(status, TRUE) << a.magic;
        std::string expected = run_command(std::string("LC_ALL=C sed -E ") + shell_quoted(std::string("s/") + a.ere +
                                           "/[&]/g" + (a.fold ? "I" : "")) + " " + shell_quoted(file.string()));
        ASSERT_NE(expected, corpus) << "sed replaced nothing for " << a.ere;
        EXPECT_EQ(current_text(), expected) << a.magic;
    }
}

}  // namespace
