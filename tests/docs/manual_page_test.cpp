// The manual page: it renders without a warning, and it and --help list the same
// options, one line each in --help.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "support/shell_run.h"

namespace {

const std::string manual_page = std::string(OZMIN_SOURCE_DIR) + "/man/ozmin.1";

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "-gN, +N     go to..." gives "-g" and "+": the option up to its placeholder.
std::set<std::string> help_options(const std::string& help) {
    std::set<std::string> options;
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ') continue;
        std::string names = line.substr(2, line.find("  ", 2) - 2);
        std::istringstream words(names);
        for (std::string word; words >> word;) {
            if (word.back() == ',') word.pop_back();
            size_t end = 0;
            while (end < word.size() && !(word[end] >= 'A' && word[end] <= 'Z')) ++end;
            if (end > 0) options.insert(word.substr(0, end));  // not "VAL"
        }
    }
    return options;
}

// The tags of the OPTIONS section: the first word of each ".B" or ".BI" line that
// follows ".TP" or ".TQ", with "\-" read as "-".
std::set<std::string> manual_options(const std::string& page) {
    std::set<std::string> options;
    std::istringstream lines(page);
    bool in_options = false, tag_next = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(".SH", 0) == 0) {
            in_options = line == ".SH OPTIONS";
            continue;
        }
        if (!in_options) continue;
        if (line == ".TP" || line == ".TQ") {
            tag_next = true;
            continue;
        }
        if (!tag_next) continue;
        tag_next = false;
        std::istringstream words(line);
        std::string macro, tag;
        words >> macro >> tag;
        for (size_t at; (at = tag.find("\\-")) != std::string::npos;) tag.replace(at, 2, "-");
        options.insert(tag);
    }
    return options;
}

TEST(ManualPage, RendersWithoutWarnings) {
    ShellRun r = run_shell("groff -man -ww -z '" + manual_page + "' 2>&1");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "");
    // Rendered for a terminal, it has its sections and names the help file.
    ShellRun text = run_shell("groff -man -Tutf8 -P-cbou '" + manual_page + "' 2>&1");
    ASSERT_EQ(text.status, 0) << text.output;
    for (const char* section : {"SYNOPSIS", "OPTIONS", "STANDARD INPUT", "FILES", "ENVIRONMENT",
                                "EXIT STATUS", "FIRST KEYS", "ozmin.hlp", "ozmin.rc"})
        EXPECT_NE(text.output.find(section), std::string::npos) << section;
}

TEST(ManualPage, ListsTheOptionsOfHelp) {
    ShellRun help = run_shell(std::string("'") + OZMIN_BINARY + "' --help 2>&1");
    ASSERT_EQ(help.status, 0) << help.output;
    std::set<std::string> from_help = help_options(help.output);
    std::set<std::string> from_page = manual_options(read_whole(manual_page));
    for (const char* known : {"-c", "-v", "-e", "-g", "+", "-p", "-i", "-k", "-r", "-s", "@", "-",
                              "--help", "--version"})
        EXPECT_TRUE(from_help.count(known)) << known << " missing from --help:\n" << help.output;
    EXPECT_EQ(from_help, from_page);
    // The usual form: one line per option, within 80 columns.
    std::istringstream lines(help.output);
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 79u) << line;
}

}  // namespace
