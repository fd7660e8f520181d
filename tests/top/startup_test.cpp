#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "commands/search/search.h"
#include "services/editing/columns.h"
#include "commands/dot_helpers.h"
#include "services/core/command_core.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/screen.h"
#include "services/files/file_io.h"
#include "services/macro/editor_variables.h"
#include "services/macro/command_line.h"
#include "services/macro/macro_state.h"
#include "services/macro/variables.h"
#include "support/editor_fixture.h"
#include "support/scratch_home.h"
#include "text/buffer.h"
#include "text/line.h"

namespace fs = std::filesystem;

namespace {

// Starts editors inside a scratch directory that is also HOME, with an empty PATH.
class Startup : public EditorFixture {
protected:
    void SetUp() override {
        enter_scratch_home(home, "ozmin-start-");
        write("a.txt", "a1\na2\na3\na4\n");
        write("b.txt", "b1\n");
        write("c.txt", "c1\n");
    }
    void TearDown() override { leave_scratch_home(home); }
    void write(const std::string& name, const std::string& text) { std::ofstream(home.dir / name) << text; }

    ScratchHome home;
};

TEST_F(Startup, FreshEditor) {
    start({});
    EXPECT_EQ(text_state.current_buffer, find_buffer("main", false, 0));
    for (const char* name : {"[Buffers]", "[Screens]", "[Undos]"}) {
        Buffer* b = find_buffer(name, false, 0);
        ASSERT_TRUE(b) << name;
        EXPECT_TRUE(b->flags & BF_INVISIBLE) << name;
    }
    ASSERT_TRUE(current_screen());
    EXPECT_EQ(current_screen()->name, "MAIN");
    EXPECT_EQ(window_state.current_window, current_screen()->first_window);
    EXPECT_EQ(window_list(), current_screen()->first_window);
    EXPECT_EQ(window_state.current_window->buffer, text_state.current_buffer);
    EXPECT_EQ(macro_state.startup_file, "");
}

TEST_F(Startup, FilesAndViewMode) {
    start({"a.txt", "-V", "b.txt", "-c", "c.txt"});
    EXPECT_EQ(find_buffer("main", false, 0), nullptr);
    EXPECT_EQ(text_state.current_buffer->name, "a.txt");
    EXPECT_EQ(current_text(), "a1\na2\na3\na4\n");
    Buffer* b = find_buffer("b.txt", false, 0);
    Buffer* c = find_buffer("c.txt", false, 0);
    ASSERT_TRUE(b && c);
    EXPECT_FALSE(text_state.current_buffer->modes & MD_VIEW);
    EXPECT_TRUE(b->modes & MD_VIEW);
    EXPECT_FALSE(c->modes & MD_VIEW);
    EXPECT_FALSE(b->active);  // read when first shown
    EXPECT_EQ(b->file_name, "b.txt");
}

TEST_F(Startup, SameFileTwiceIsOneBuffer) {
    // Also under other names of the same file: they would save over each other.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"a.txt", "a.txt"}, {"a.txt", "./a.txt"}, {"a.txt", (home.dir / "a.txt").string()},
          {"./a.txt", "../" + home.dir.filename().string() + "/a.txt"}}) {
        start(args);
        int count = 0;
        for (Buffer* b = text_state.buffer_list; b; b = b->next)
            if (!(b->flags & BF_INVISIBLE) && !b->file_name.empty()) ++count;
        EXPECT_EQ(count, 1) << args[1];
    }
}

TEST_F(Startup, EncryptionKeys) {
    std::string long_key(200, 'k');
    start({"-ksecret", "b.txt", "c.txt", "-k" + long_key, "new.txt"});
    Buffer* b = find_buffer("b.txt", false, 0);
    Buffer* c = find_buffer("c.txt", false, 0);
    Buffer* n = find_buffer("new.txt", false, 0);
    ASSERT_TRUE(b && c && n);
    for (Buffer* x : {b, c, n}) EXPECT_TRUE(x->modes & MD_CRYPT) << x->name;
    EXPECT_EQ(b->key, encipher_key("secret"));
    EXPECT_EQ(c->key, b->key);
    EXPECT_NE(b->key, "secret");
    EXPECT_EQ(n->key, encipher_key(long_key.substr(0, KEY_MAX)));
    EXPECT_EQ(n->key.size(), KEY_MAX);
}

TEST_F(Startup, GoTo) {
    struct Case {
        std::vector<std::string> args;
        Pos dot;              // line 0: not checked
        const char* message;  // nullptr: not checked
    } cases[] = {
        {{"+3", "a.txt"}, {3, 0}, nullptr},
        {{"-g2", "-p2", "a.txt"}, {2, 1}, nullptr},
        {{"-P2", "a.txt"}, {1, 1}, nullptr},
        {{"-g0", "a.txt"}, {1, 0}, "[Bogus goto argument]"},
        {{"-g2", "-p99", "a.txt"}, {0, 0}, "[Bogus goto argument]"},
        {{"-g2", "-sa2", "a.txt"}, {1, 0}, "[Can not search and goto at the same time!]"},
    };
    for (const Case& c : cases) {
        start(c.args);
        if (c.dot.first) {
            EXPECT_EQ(dot(), c.dot) << c.args[0];
        }
        if (c.message) {
            EXPECT_EQ(message_line(), c.message) << c.args[0];
        }
    }
    start({"-sneedle", "a.txt"});
    EXPECT_EQ(search_pattern(), "needle");
}

TEST_F(Startup, UnknownVariableLeavesItsValue) {
    start({"-iname", "b.txt"});
    EXPECT_EQ(text_state.current_buffer->name, "b.txt");
    start({"-Inoname"});  // the last argument: nothing to take
    EXPECT_EQ(message_line(), "%No such variable as 'noname'");
    EXPECT_TRUE(find_buffer("main", false, 0));
    start({"-i$nosuch", "b.txt"});
    EXPECT_EQ(text_state.current_buffer->name, "b.txt");
    start({"-i$nosuch"});
    EXPECT_EQ(message_line(), "%No such variable as '$nosuch'");
}

TEST_F(Startup, VariablesArePresetByTheirRules) {
    start({"-i$fillcol", "60", "-i%greeting", "hello world", "-I$hilight", "40", "-i$version", "9", "b.txt"});
    EXPECT_EQ(word_state.fillcol, 60);
    EXPECT_EQ(user_variable_value("greeting"), "hello world");  // taken as it stands
    EXPECT_EQ(display_state.hilight, 255);
    EXPECT_EQ(env_variable_value("version"), "4.00");
    EXPECT_EQ(text_state.current_buffer->name, "b.txt");

    // Long values are cut; a name keeps 16 characters after its "%", as reading does.
    const std::string long_value(300, 'p');
    start({"-i$palette", long_value, "-i%abcdefghijklmnopqrs", long_value});
    EXPECT_EQ(terminal_state.palette, std::string(48, 'p'));
    EXPECT_EQ(user_variable_value("abcdefghijklmnop"), std::string(127, 'p'));

    // The last argument: the variable is known but no value follows.
    start({"-i$fillcol"});
    EXPECT_EQ(word_state.fillcol, 72);
    EXPECT_EQ(message_line(), "%No value for '$fillcol'");
    // An indirect name has no line to take its name from.
    start({"-i&ind"});
    EXPECT_EQ(message_line(), "%No such variable as ''");
}

TEST_F(Startup, GotoNumbersReadAsMacroNumbers) {
    write("a.txt", "1\n2\n3\n");
    start({"-g+2", "a.txt"});
    EXPECT_EQ(dot(), std::make_pair(2, 0));
    start({"-g 3x", "a.txt"});
    EXPECT_EQ(dot(), std::make_pair(3, 0));
}

TEST_F(Startup, RestrictedAndIgnoredOptions) {
    start({"-r", "-x", "--", "b.txt"});  // a lone "-" is standard input
    EXPECT_TRUE(core_state.restricted);
    EXPECT_EQ(text_state.current_buffer->name, "b.txt");
    EXPECT_EQ(find_buffer("-x", false, 0), nullptr);
}

TEST_F(Startup, StartupFiles) {
    write("ozmin.rc", "; default\n");
    write("setup.cmd", "; named\n");
    write("error.cmd", "; errors\n");
    start({});
    EXPECT_EQ(macro_state.startup_file, (home.dir / "ozmin.rc").string());
    start({"@setup"});  // ".cmd" is added
    EXPECT_EQ(macro_state.startup_file, (home.dir / "setup.cmd").string());
    start({"@missing"});  // not found still counts: no default file
    EXPECT_EQ(macro_state.startup_file, "");
    start({"-e", "@missing"});
    EXPECT_EQ(macro_state.startup_file, (home.dir / "error.cmd").string());
}

}  // namespace

namespace {

// A project directory below HOME holds startup files of its own (as a cloned
// repository may): they are not run unless an argument names them, while HOME, PATH
// and the data directories are searched as ever.
TEST_F(Startup, StartupFilesOfTheCurrentDirectoryAreNotRunUnasked) {
    const fs::path project = home.dir / "project";
    fs::create_directories(project / "bin");
    fs::create_directories(home.dir / "tools");
    const std::string ran = "set %ran \"yes\"\n";
    auto note = [](const std::string& path) {
        return "[Not run: " + path + " in this directory; start with @" + path + " to run it]";
    };
    struct Case {
        std::vector<std::pair<fs::path, std::string>> files;  // relative to HOME
        std::string path;                                     // PATH
        std::vector<std::string> args;
        bool runs;
        std::string startup_file;  // what ran (relative to HOME when it begins with "~/")
        std::string message;       // empty: not checked
    } cases[] = {
        {{{"project/ozmin.rc", ran}}, "/nonexistent-ozmin-dir", {}, false, "", note("./ozmin.rc")},
        // The first file's read message does not hide the note.
        {{{"project/ozmin.rc", ran}, {"project/x.txt", "x\n"}}, "/nonexistent-ozmin-dir", {"x.txt"}, false, "",
         note("./ozmin.rc")},
        // Through PATH: "." and an empty element are this directory, "bin" is below it.
        {{{"project/ozmin.rc", ran}}, ".", {}, false, "", note("./ozmin.rc")},
        {{{"project/ozmin.rc", ran}}, "/nonexistent-ozmin-dir::", {}, false, "", note("./ozmin.rc")},
        {{{"project/bin/ozmin.rc", ran}}, "bin", {}, false, "", note("./bin/ozmin.rc")},
        // With -e, error.cmd the same.
        {{{"project/error.cmd", ran}}, "/nonexistent-ozmin-dir", {"-e"}, false, "", note("./error.cmd")},
        // Named with "@" it runs, as a path or searched for.
        {{{"project/ozmin.rc", ran}}, "/nonexistent-ozmin-dir", {"@./ozmin.rc"}, true, "./ozmin.rc", ""},
        {{{"project/ozmin.rc", ran}}, "/nonexistent-ozmin-dir", {"@ozmin.rc"}, true, "ozmin.rc", ""},
        // HOME's own comes first and runs; an absolute PATH element is searched.
        {{{"ozmin.rc", ran}, {"project/ozmin.rc", "set %ran \"project\"\n"}}, "/nonexistent-ozmin-dir", {}, true,
         "~/ozmin.rc", ""},
        {{{"tools/ozmin.rc", ran}, {"project/ozmin.rc", "set %ran \"project\"\n"}}, (home.dir / "tools").string(),
         {}, true, "~/tools/ozmin.rc", note("./ozmin.rc")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files[0].first.string() + " PATH=" + c.path);
        for (const auto& [name, text] : c.files) write(name.string(), text);
        fs::current_path(project);
        setenv("PATH", c.path.c_str(), 1);
        start(c.args, 24, 100);  // room for the longest note
        EXPECT_EQ(user_variable_value("ran"), c.runs ? "yes" : "ERROR");
        std::string expected = c.startup_file.rfind("~/", 0) == 0 ? (home.dir / c.startup_file.substr(2)).string()
                                                                  : c.startup_file;
        EXPECT_EQ(macro_state.startup_file, expected);
        if (!c.message.empty()) {
            EXPECT_EQ(message_line(), c.message);
        }
        fs::current_path(home.dir);
        for (const auto& [name, text] : c.files) fs::remove(home.dir / name);
    }
}

// "--" ends the options; an unknown option is named, and start-up goes on.
TEST_F(Startup, EndOfOptionsAndUnknownOptions) {
    write("-name", "dash\n");
    write("+3", "plus\n");
    struct Case {
        std::vector<std::string> args;
        std::string buffer;   // the current buffer
        std::string message;  // the message line
    } cases[] = {
        {{"--", "-name"}, "-name", "[Read 1 line]"},
        {{"--", "+3", "-name"}, "+3", "[Read 1 line]"},
        {{"-x", "b.txt"}, "b.txt", "[Unknown option ignored: -x]"},
        {{"-x", "--frob", "b.txt"}, "b.txt", "[Unknown options ignored: -x --frob]"},
        {{"b.txt", "--", "-x"}, "b.txt", "[Read 1 line]"},  // a file here, not an option
        {{"--bytes", "-V", "b.txt"}, "b.txt", ""},  // known: no word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        start(c.args);
        ASSERT_TRUE(text_state.current_buffer);
        EXPECT_EQ(text_state.current_buffer->name, c.buffer);
        if (c.message.empty()) {
            EXPECT_EQ(message_line().find("option"), std::string::npos) << message_line();
        } else {
            EXPECT_EQ(message_line(), c.message);
        }
    }
    start({"--", "-name", "+3"});
    EXPECT_EQ(current_text(), "dash\n");
    EXPECT_TRUE(find_buffer("+3", false, 0));
    EXPECT_EQ(dot(), std::make_pair(1, 0));  // "+3" was no go-to
}

}  // namespace

namespace {

bool some_buffer_holds(std::string_view text) {
    for (Buffer* b = text_state.buffer_list; b; b = b->next)
        for (Line* l = b->header_line->next; l != b->header_line; l = l->next)
            if (l->view().find(text) != std::string_view::npos) return true;
    return false;
}

// Restricted mode leaves no way to another file: $cfname is not set (save-file would
// write there) and no file is run as a macro (its text would stay in a buffer). The
// startup file still runs.
TEST_F(Startup, RestrictedModeKeepsOtherFilesOutOfReach) {
    write("ozmin.rc", "set %ran \"yes\"\n");
    write("secret.txt", "secret words\n");
    start({"-r", "b.txt"});
    EXPECT_EQ(user_variable_value("ran"), "yes");
    for (std::string_view line : {"set $cfname stolen.txt", "source secret.txt", "execute-file secret.txt"}) {
        SCOPED_TRACE(line);
        message_state.lastmesg.clear();
        EXPECT_EQ(run_macro_line(line), FALSE);
        EXPECT_EQ(message_state.lastmesg, "[That command is RESTRICTED]");
    }
    EXPECT_EQ(text_state.current_buffer->file_name, "b.txt");
    EXPECT_EQ(env_variable_value("cfname"), "b.txt");
    EXPECT_FALSE(some_buffer_holds("secret words"));
    // Keys reach the same refusal, before any prompt.
    for (const char* keys : {"M-^S", "M-^\\"}) {
        message_state.lastmesg.clear();
        type_keys(keys);
        EXPECT_EQ(message_state.lastmesg, "[That command is RESTRICTED]") << keys;
    }
    // save-file still writes the buffer's own file, and only that.
    type_keys("\"more\"\n^X^S");
    EXPECT_FALSE(fs::exists(home.dir / "stolen.txt"));
    std::ifstream in(home.dir / "b.txt");
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "moreb1");

    // Not restricted, all of them work.
    start({"b.txt"});
    EXPECT_EQ(run_macro_line("set $cfname other.txt"), TRUE);
    EXPECT_EQ(text_state.current_buffer->file_name, "other.txt");
    write("setup.cmd", "set %ran \"again\"\n");
    EXPECT_EQ(run_macro_line("source setup.cmd"), TRUE);
    EXPECT_EQ(user_variable_value("ran"), "again");
}

}  // namespace
