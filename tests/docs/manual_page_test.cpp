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
                                "EXIT STATUS", "FIRST KEYS", "ozmin.hlp", "ozmin.rc",
                                "WHAT HAPPENS TO YOUR WORK", "NAME.save", "128+N", "$sterm"})
        EXPECT_NE(text.output.find(section), std::string::npos) << section;
}

// The page as a reader sees it: rendered, with the line breaks and hyphenation of
// the layout taken out.
std::string rendered_text() {
    ShellRun text = run_shell("groff -man -Tutf8 -P-cbou -rLL=500n -rHY=0 '" + manual_page + "' 2>&1");
    std::string flat;
    for (char c : text.output) {
        if (c == '\n') c = ' ';
        if (c == ' ' && !flat.empty() && flat.back() == ' ') continue;
        flat += c;
    }
    return flat;
}

// Each text appears in `text` after the one before it.
void expect_in_order(const std::string& text, std::initializer_list<const char*> parts, const char* where) {
    size_t at = 0;
    for (const char* part : parts) {
        size_t found = text.find(part, at);
        EXPECT_NE(found, std::string::npos) << where << ": \"" << part << "\" (in this order)";
        if (found != std::string::npos) at = found + 1;
    }
}

// Every sample and help file that is installed is named in the page.
TEST(ManualPage, NamesEveryDataFile) {
    std::string page = rendered_text();
    ShellRun files = run_shell("ls '" + std::string(OZMIN_SOURCE_DIR) + "/data'");
    std::istringstream names(files.output);
    int named = 0;
    for (std::string name; names >> name; ++named)
        EXPECT_NE(page.find(name), std::string::npos) << name << " is not in the manual page";
    EXPECT_GE(named, 3);
}

// The page, --help and the README tell the same startup-file search (the order
// itself is checked against the editor in startup_search_order_test.cpp), that one
// found through the current directory is not run, and what -e does.
TEST(ManualPage, StartupSearchAgreesWithHelpAndReadme) {
    std::string page = rendered_text();
    size_t entry = page.find("ozmin.rc The startup file");
    ASSERT_NE(entry, std::string::npos) << page;
    expect_in_order(page.substr(entry),
                    {"home directory", "$PATH", "data directories", "found through the current directory is not run",
                     "@./ozmin.rc"},
                    "manual page");
    ShellRun help = run_shell(std::string("'") + OZMIN_BINARY + "' --help 2>&1");
    std::string help_flat;
    for (char c : help.output) help_flat += c == '\n' ? ' ' : c;
    expect_in_order(help_flat,
                    {"ozmin.rc is looked for in HOME", "PATH", "data directories",
                     "found through the current directory is not run", "@./ozmin.rc"},
                    "--help");
    std::ifstream in(std::string(OZMIN_SOURCE_DIR) + "/README.md");
    std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (char& c : readme)
        if (c == '\n') c = ' ';
    expect_in_order(readme,
                    {"runs the macro file `ozmin.rc`, looked for in `$HOME`", "`PATH`", "data directories",
                     "found through the current directory", "is not run", "@./ozmin.rc"},
                    "README.md");
    // -e: error.cmd in place of ozmin.rc, in all three.
    EXPECT_NE(page.find("run the startup file error.cmd in place of ozmin.rc"), std::string::npos);
    EXPECT_NE(help_flat.find("-e          run the startup file error.cmd in place of ozmin.rc"), std::string::npos);
    EXPECT_NE(readme.find("`-e` runs `error.cmd` after the arguments, in place of `ozmin.rc`"), std::string::npos);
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
