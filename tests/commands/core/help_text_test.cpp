// The help text's key tables name keys that really run the commands beside them.
#include <gtest/gtest.h>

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
           t.rfind("FN", 0) == 0 || t == "DEL" || t == "RET" || t == "TAB" || t == "SPC";
}

// The printed name parse_key_name reads for a help-text key.
std::string key_text(const std::string& t) {
    if (t == "DEL") return "^?";
    if (t == "RET") return "^M";
    if (t == "TAB") return "^I";
    if (t == "M-SPC") return "M- ";
    return t;
}

class HelpTextTest : public EditorFixture {};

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
