// The help text's key tables name keys that really run the commands beside them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "services/core/bindings.h"
#include "support/editor_fixture.h"

namespace {

bool looks_like_key(const std::string& t) {
    return t.rfind("^", 0) == 0 || t.rfind("M-", 0) == 0 || t.rfind("A-", 0) == 0 ||
           t.rfind("FN", 0) == 0 || t.rfind("MS", 0) == 0 || t == "DEL" || t == "RET" || t == "TAB" ||
           t == "SPC";
}

// The printed name parse_key_name reads for a help-text key.
std::string key_text(const std::string& t) {
    if (t == "DEL") return "^?";
    if (t == "RET") return "^M";
    if (t == "TAB") return "^I";
    if (t == "M-SPC") return "M- ";
    return t;
}

std::string help_text() {
    std::ifstream in(std::string(OZMIN_SOURCE_DATA_DIR) + "ozmin.hlp");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool name_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

// `name` stands as a word of its own (not inside "view-recovery-file" for "recover-file").
bool names(std::string_view text, std::string_view name) {
    for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        bool before = at == 0 || !name_char(text[at - 1]);
        bool after = at + name.size() == text.size() || !name_char(text[at + name.size()]);
        if (before && after) return true;
    }
    return false;
}

class HelpTextTest : public EditorFixture {};

// Every command can be looked up in the help file by its name.
TEST_F(HelpTextTest, NamesEveryCommand) {
    std::string text = help_text();
    ASSERT_FALSE(text.empty()) << "data/ozmin.hlp";
    for (const CommandEntry& row : command_table) EXPECT_TRUE(names(text, row.name)) << row.name;
}

// The newer commands stand in a key table with their default keys (or alone where
// they have none), so the key test above checks them.
TEST_F(HelpTextTest, ListsTheNewerCommandsWithTheirKeys) {
    const std::pair<const char*, std::vector<const char*>> listed[] = {
        {"redo", {"M-^_"}},           {"mouse-wheel-up", {"MSg"}}, {"mouse-wheel-down", {"MSh"}},
        {"help", {"FN1", "M-?"}},     {"recover-file", {}},        {"view-recovery-file", {}},
    };
    std::string text = help_text();
    for (const auto& [command, keys] : listed) {
        bool found = false;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("  ", 0) != 0 || !names(line, command)) continue;
            std::istringstream words(line);
            std::vector<std::string> tokens;
            for (std::string w; words >> w;) tokens.push_back(w);
            bool all = true;
            for (const char* key : keys) all = all && std::find(tokens.begin(), tokens.end(), key) != tokens.end();
            found = found || all;
        }
        EXPECT_TRUE(found) << command << " with its keys";
        for (const char* key : keys) EXPECT_EQ(bound_name_of_key(key), command) << key;
    }
}

// The editor shows the help file in a window: it fits 80 columns.
TEST_F(HelpTextTest, LinesFitEightyColumns) {
    std::istringstream lines(help_text());
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST_F(HelpTextTest, ListedKeysRunTheCommandsBesideThem) {
    std::ifstream in(std::string(OZMIN_SOURCE_DATA_DIR) + "ozmin.hlp");
    ASSERT_TRUE(in) << "data/ozmin.hlp";
    std::string line;
    int checked = 0;
    while (std::getline(in, line)) {
        if (line.rfind("  ", 0) != 0) continue;
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string w; words >> w;) {
            if (!w.empty() && w.back() == ',') w.pop_back();
            // "^X SPC" is one key.
            if (w == "SPC" && !tokens.empty() && tokens.back() == "^X") {
                tokens.back() = "^X ";
                continue;
            }
            tokens.push_back(w);
        }
        // Groups: keys, then the commands they run.
        std::vector<std::string> keys, commands;
        auto check = [&] {
            for (const std::string& k : keys) {
                std::string bound = bound_name_of_key(key_text(k));
                bool found = false;
                for (const std::string& c : commands) found = found || c == bound;
                EXPECT_TRUE(found) << k << " runs " << bound << " in: " << line;
                ++checked;
            }
            keys.clear();
            commands.clear();
        };
        for (const std::string& t : tokens) {
            if (find_command(t)) {
                commands.push_back(t);
            } else if (looks_like_key(t)) {
                if (!commands.empty()) check();
                keys.push_back(t);
            }
        }
        if (!commands.empty()) check();
    }
    EXPECT_GT(checked, 100);
}

// CRYPT is weak (see KeyOneLetterAwayReadsTheWholeText); the help must not let it
// pass for protection, neither in its text nor in the mode list.
TEST_F(HelpTextTest, CryptIsNotPassedOffAsProtection) {
    std::ifstream in(std::string(OZMIN_SOURCE_DATA_DIR) + "ozmin.hlp");
    ASSERT_TRUE(in) << "data/ozmin.hlp";
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("CRYPT is a light obfuscation"), std::string::npos);
    EXPECT_NE(text.find("It is not protection"), std::string::npos);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("  CRYPT ", 0) != 0) continue;
        EXPECT_NE(line.find("not protection"), std::string::npos) << line;
    }
}

}  // namespace
