// The help file against the linked editor's command and binding tables: every command
// it names exists, every key it gives a command is bound to that command by default,
// and no command of the table is left out.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "services/core/bindings.h"
#include "ground/keys.h"
#include "services/macro/variables.h"
#include "support/editor_fixture.h"

namespace {

std::string help_text() {
    std::ifstream in(std::string(OZMIN_SOURCE_DATA_DIR) + "ozmin.hlp", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool is_word_char(char c) { return (c >= 'a' && c <= 'z') || c == '-'; }

// A lower-case word with a hyphen inside ("find-file"), as commands are named.
bool looks_like_command(const std::string& w) {
    if (w.size() < 3 || w.front() == '-' || w.back() == '-') return false;
    for (char c : w)
        if (!is_word_char(c)) return false;
    return w.find('-') != std::string::npos;
}

// The printed key name of a help-file key ("DEL" is "^?", "M-SPC" is "M- "), or ""
// when the word is no key the key-name printer would write that way.
std::string key_text(std::string w) {
    static const std::pair<const char*, const char*> spelled[] = {
        {"SPC", " "}, {"DEL", "^?"}, {"RET", "^M"}, {"TAB", "^I"}, {"ESC", "^["}};
    for (const auto& [name, text] : spelled) {
        std::string n = name;
        if (w.size() >= n.size() && w.compare(w.size() - n.size(), n.size(), n) == 0 &&
            (w.size() == n.size() || w[w.size() - n.size() - 1] == '-' || w.size() == n.size() + 2))
            w = w.substr(0, w.size() - n.size()) + text;
    }
    bool prefixed = w.rfind("^", 0) == 0 || w.rfind("M-", 0) == 0 || w.rfind("A-", 0) == 0 ||
                    w.rfind("S-", 0) == 0 || w.rfind("FN", 0) == 0 || w.rfind("MS", 0) == 0;
    if (!prefixed || w.size() < 2) return "";
    return key_name(parse_key_name(w)) == w ? w : "";
}

// An entry of a table line: its keys, then the commands they run.
struct Entry {
    std::vector<std::string> keys, commands;
    std::string line;
};

// The entries of the indented lines. Words in parentheses are comments; "^X SPC"
// is one key; a wide gap after a command starts the next column's entry; "keys
// a, b" with as many keys as commands pairs them in order.
std::vector<Entry> table_entries(const std::string& text) {
    std::vector<Entry> entries;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != ' ') continue;
        Entry entry;
        entry.line = line;
        auto flush = [&] {
            if (!entry.keys.empty() || !entry.commands.empty()) entries.push_back(entry);
            entry.keys.clear();
            entry.commands.clear();
        };
        int depth = 0;
        size_t at = 0;
        while (at < line.size()) {
            size_t start = line.find_first_not_of(' ', at);
            if (start == std::string::npos) break;
            size_t end = line.find(' ', start);
            if (end == std::string::npos) end = line.size();
            bool wide_gap = start - at >= 3;
            std::string w = line.substr(start, end - start);
            at = end;
            if (wide_gap && !entry.commands.empty() && depth == 0) flush();
            if (w.front() == '(') ++depth;
            if (depth > 0) {
                if (w.back() == ')') --depth;
                continue;
            }
            while (!w.empty() && (w.back() == ',' || w.back() == '.' || w.back() == ';')) w.pop_back();
            if (w.empty()) continue;
            if (w == "SPC" && !entry.keys.empty() && entry.keys.back() == "^X") {
                entry.keys.back() = "^X ";
                continue;
            }
            std::string key = key_text(w);
            if (!key.empty() && !looks_like_command(w)) {
                if (!entry.commands.empty()) flush();
                entry.keys.push_back(key);
            } else if (looks_like_command(w) ||
                       (!entry.keys.empty() && entry.commands.empty() && find_command(w))) {
                entry.commands.push_back(w);
            }
        }
        flush();
    }
    return entries;
}

class HelpFile : public EditorFixture {};

TEST_F(HelpFile, NamesOnlyRealCommands) {
    std::string text = help_text();
    ASSERT_FALSE(text.empty()) << "data/ozmin.hlp";
    // Hyphenated words that are no command names.
    const std::set<std::string> prose = {"store-procedure"};
    for (const Entry& e : table_entries(text))
        for (const std::string& c : e.commands)
            EXPECT_TRUE(find_command(c) || prose.count(c)) << "no command " << c << " in: " << e.line;
}

TEST_F(HelpFile, KeysAreBoundToTheirCommands) {
    int checked = 0;
    for (const Entry& e : table_entries(help_text())) {
        if (e.keys.empty() || e.commands.empty()) continue;  // a macro line's key argument
        bool paired = e.commands.size() > 1;
        ASSERT_TRUE(!paired || e.commands.size() == e.keys.size()) << "keys and commands do not pair in: " << e.line;
        for (size_t i = 0; i < e.keys.size(); ++i) {
            const CommandEntry* wanted = find_command(e.commands[paired ? i : 0]);
            ASSERT_TRUE(wanted) << e.commands[paired ? i : 0];
            KeyBinding* bound = find_binding(parse_key_name(e.keys[i]));
            ASSERT_TRUE(bound && bound->kind == BIND_COMMAND && bound->command)
                << "\"" << e.keys[i] << "\" is not bound, in: " << e.line;
            EXPECT_EQ(command_primary(*bound->command).name, command_primary(*wanted).name)
                << "\"" << e.keys[i] << "\" in: " << e.line;
            ++checked;
        }
    }
    // The tables were read at all: each default binding once is about the size.
    EXPECT_GT(checked, DEFAULT_BINDING_COUNT / 2);
}

TEST_F(HelpFile, NamesEveryCommand) {
    std::string text = help_text();
    std::set<std::string> words;
    std::string word;
    for (char c : text + " ") {
        if (is_word_char(c)) word += c;
        else {
            if (!word.empty()) words.insert(word);
            word.clear();
        }
    }
    for (const CommandEntry& row : command_table)
        EXPECT_TRUE(words.count(std::string(row.name))) << row.name << " is missing from the help file";
}

// Fixed wrong statements: what three kills give back, and the tab variable's name.
TEST_F(HelpFile, KillsAndVariablesAsTheEditorHasThem) {
    std::string text = help_text();
    EXPECT_EQ(text.find("gives back all"), std::string::npos);
    for (size_t at = text.find('$'); at != std::string::npos; at = text.find('$', at + 1)) {
        size_t end = at + 1;
        while (end < text.size() && text[end] >= 'a' && text[end] <= 'z') ++end;
        if (end == at + 1) continue;
        std::string name = text.substr(at + 1, end - at - 1);
        if (name == "name") continue;  // "$name" stands for any of them
        std::string variable = "$" + name;
        EXPECT_EQ(find_variable(variable, SCOPE_LOOKUP).kind, VariableKind::editor)
            << "$" << name << " is no editor variable";
    }
}

}  // namespace
