// Where the documents say the startup file is looked for, and where the editor looks:
// the manual page, --help, the README and the help file name the places in the order
// the linked editor takes them, and none of them offers the current directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "services/macro/variables.h"
#include "support/editor_fixture.h"
#include "support/scratch_home.h"
#include "support/shell_run.h"

namespace fs = std::filesystem;

namespace {

std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        bool blank = c == ' ' || c == '\n' || c == '\t';
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    return out;
}

// The places named by the sentence that follows "looked for in" after `anchor` (where
// the document speaks of the startup file), in the order they are named.
std::vector<std::string> places_named(const std::string& document, const std::string& anchor) {
    std::string text = squeezed(document);
    size_t at = text.find(anchor);
    if (at == std::string::npos) return {"(no \"" + anchor + "\")"};
    at = text.find("looked for in", at);
    if (at == std::string::npos) return {"(no \"looked for in\")"};
    size_t end = std::min(text.find(". ", at), text.find(';', at));  // the clause ends
    std::string sentence = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const std::pair<const char*, const char*> words[] = {
        {"home", "home"},          {"HOME", "home"}, {"PATH", "path"},
        {"current directory", "current directory"}, {"data director", "data"}};
    std::vector<std::pair<size_t, std::string>> found;
    for (const auto& [word, place] : words)
        if (size_t p = sentence.find(word); p != std::string::npos) found.emplace_back(p, place);
    std::sort(found.begin(), found.end());
    std::vector<std::string> places;
    for (const auto& [p, place] : found)
        if (places.empty() || places.back() != place) places.push_back(place);
    return places;
}

class StartupSearchOrder : public EditorFixture {
protected:
    void SetUp() override {
        enter_scratch_home(scratch, "ozmin-order-");
        for (const char* dir : {"home", "path", "project"}) fs::create_directories(scratch.dir / dir);
        setenv("HOME", (scratch.dir / "home").c_str(), 1);
        setenv("PATH", (scratch.dir / "path").c_str(), 1);
        fs::current_path(scratch.dir / "project");
    }
    void TearDown() override { leave_scratch_home(scratch); }
    ScratchHome scratch;
};

TEST_F(StartupSearchOrder, DocumentsNameThePlacesInTheOrderTheEditorTakesThem) {
    // Each place holds an ozmin.rc that says where it is; the one that runs is taken
    // away, and the editor started again, until none runs.
    const std::pair<const char*, fs::path> places[] = {
        {"home", scratch.dir / "home"}, {"path", scratch.dir / "path"}, {"current directory", scratch.dir / "project"}};
    for (const auto& [place, dir] : places) std::ofstream(dir / "ozmin.rc") << "set %ran \"" << place << "\"\n";
    std::vector<std::string> taken;
    for (int round = 0; round < 4; ++round) {
        start({});
        std::string ran(user_variable_value("ran"));
        if (ran == "ERROR") break;
        taken.push_back(ran);
        for (const auto& [place, dir] : places)
            if (ran == place) fs::remove(dir / "ozmin.rc");
    }
    ASSERT_EQ(taken, (std::vector<std::string>{"home", "path"}));
    // The data directories come after PATH (they hold no ozmin.rc to show it here).
    taken.push_back("data");

    // The tools with the PATH the tests were started with.
    const std::string path = "PATH='" + scratch.saved_path.value_or("/usr/bin:/bin") + "' ";
    ShellRun help = run_shell(std::string("'") + OZMIN_BINARY + "' --help 2>&1");
    ShellRun page = run_shell(path + "groff -man -Tutf8 -P-cbou -rLL=2000n -rHY=0 '" +
                              std::string(OZMIN_SOURCE_DIR) + "/man/ozmin.1' 2>&1");
    ASSERT_EQ(page.status, 0) << page.output;
    struct Document {
        const char* name;
        std::string text, anchor;
    } documents[] = {
        {"ozmin --help", help.output, "The startup file ozmin.rc"},
        {"man/ozmin.1", page.output, "The startup file, run"},
        {"README.md", read_whole(std::string(OZMIN_SOURCE_DIR) + "/README.md"), "At start-up ozmin runs"},
        {"data/ozmin.hlp", read_whole(std::string(OZMIN_SOURCE_DIR) + "/data/ozmin.hlp"), "The startup file"},
    };
    for (const Document& d : documents) EXPECT_EQ(places_named(d.text, d.anchor), taken) << d.name;
}

}  // namespace
