// Runs the session tests: one folder per case, discovered automatically. Each case
// runs in a child process inside a temporary copy of its folder, so a crash or a
// hang in one case is reported and the others still run.
//
// usage: ozmin_session_tests CASES_DIR [CASE ...]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "display/drivers/memory_terminal.h"
#include "display/window.h"
#include "support/session.h"
#include "text/buffer.h"

namespace fs = std::filesystem;

namespace {

// Finds case folders, forks a child for each and counts the results from the children's exit
// statuses. The child works in a copy of the folder, turns its small control files into session
// options, plays the keys and compares what the editor left behind with the expectation files. A
// check runs when its file exists, so a case states just what it cares about. The comparisons read
// the editor's global state, so they must happen in the child, after run_session returns. This
// limit, in seconds, applies to each child separately.
constexpr int CASE_TIMEOUT_SECONDS = 30;

// Returns false and leaves out untouched when the file can't be opened. Callers use this as the
// test for whether an optional file is there.
bool read_file(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

void write_file(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

// Drops trailing spaces and line ends, so screen padding and a file's last newline don't count as
// differences. Tabs stay.
std::string rtrim(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string cur;
    for (char c : text) {
        if (c == '\n') {
            lines.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // A final newline adds no extra line, while blank lines within the text are kept: "a\n\nb\n"
    // gives three.
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

struct Marker {
    bool present = false;
    int line = 0;  // 0-based
    // Counted in the text without markers, so it is a valid buffer position.
    int offset = 0;
};

// Removes the dot ("|") and mark ("^") markers, noting where they stood.
std::string strip_markers(const std::string& text, Marker& dot, Marker& mark) {
    std::string out;
    int line = 0, offset = 0;
    for (char c : text) {
        if (c == '|' && !dot.present) {
            dot = {true, line, offset};
            continue;
        }
        if (c == '^' && !mark.present) {
            mark = {true, line, offset};
            continue;
        }
        out += c;
        if (c == '\n') {
            ++line;
            offset = 0;
        } else {
            ++offset;
        }
    }
    return out;
}

// Counts from 0 and stops at the header line when n is past the last line, which is where a marker
// after the final newline belongs.
Line* nth_line(Buffer* b, int n) {
    Line* l = b->header_line->next;
    while (n-- > 0 && l != b->header_line) l = l->next;
    return l;
}

void place(const Marker& m, bool is_dot) {
    if (!m.present) return;
    Window* w = window_state.current_window;
    Line* l = nth_line(w->buffer, m.line);
    int32_t off = std::min<int32_t>(m.offset, l->used);
    if (is_dot) {
        w->dot_line = l;
        w->dot_offset = off;
        // Dot is set directly here, not by an editor command, so the window has to be flagged as
        // well.
        w->flags |= WIN_MOVED;
    } else {
        w->mark_line[0] = l;
        w->mark_offset[0] = off;
    }
}

// The current buffer's text with "|" at the dot.
std::string text_with_dot() {
    Window* w = window_state.current_window;
    Buffer* b = w->buffer;
    std::string out;
    for (Line* l = b->header_line->next; l != b->header_line; l = l->next) {
        std::string_view t = l->view();
        if (l == w->dot_line) {
            out += t.substr(0, w->dot_offset);
            out += '|';
            out += t.substr(w->dot_offset);
        } else {
            out += t;
        }
        // Each line gets a newline, the last included, so an expected text with a bar must end in
        // one too.
        out += '\n';
    }
    if (w->dot_line == b->header_line) out += '|';
    return out;
}

void show_diff(const std::string& what, const std::string& expected, const std::string& actual) {
    std::cout << "  " << what << " differs:\n";
    // A writable array, because mkdtemp replaces the X's in place.
    char dir[] = "/tmp/ozmin-diff-XXXXXX";
    if (!mkdtemp(dir)) return;
    fs::path d(dir);
    write_file(d / "expected", expected);
    write_file(d / "actual", actual);
    std::string cmd = "cd '" + d.string() + "' && diff -u expected actual | sed 's/^/    /'";
    // Pushes out the heading first, since diff writes to the same output from another process.
    std::fflush(stdout);
    if (std::system(cmd.c_str()) != 0) {
        // diff exits 1 on differences; nothing to do
    }
    fs::remove_all(d);
}

// Runs one case in the current process (the child); returns 0 when it passes.
int run_case(const fs::path& case_dir) {
    char tmpl[] = "/tmp/ozmin-session-XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::cout << "  cannot make a temporary folder\n";
        return 1;
    }
    fs::path work(tmpl);
    for (const auto& e : fs::directory_iterator(case_dir))
        fs::copy(e.path(), work / e.path().filename(), fs::copy_options::recursive);
    // From here the control files are read by relative name from the copy. case_dir is used again
    // further down, so it must be absolute, as main makes it.
    if (chdir(work.c_str()) != 0) return 1;
    // Anything the session looks up under HOME then resolves inside the copy.
    setenv("HOME", work.c_str(), 1);

    SessionOptions options;
    std::string text;
    Marker dot, mark;
    // file.txt holds `in`; `args`, when given, is the whole command line instead of
    // "file.txt" (and names file.txt itself to edit it).
    bool has_in = read_file("in", text);
    if (has_in) write_file("file.txt", strip_markers(text, dot, mark));
    if (read_file("args", text)) {
        std::istringstream in(text);
        // Splits on white space with no quoting, so an argument can't contain a space.
        for (std::string a; in >> a;) options.args.push_back(a);
    } else if (has_in) {
        options.args.push_back("file.txt");
    }
    if (read_file("size", text)) {
        std::istringstream in(text);
        in >> options.rows >> options.columns;
    }
    // The file's presence is enough; its content isn't read.
    options.keys_typed_ahead = fs::exists("type-ahead");
    std::string keys;
    read_file("keys", keys);
    try {
        options.key_bytes = keys_to_bytes(keys);
    } catch (const std::exception& e) {
        std::cout << "  bad keys file: " << e.what() << "\n";
        return 1;
    }
    // The markers wait for start-up because they need the buffer's lines to exist. Capturing by
    // reference is sound as dot and mark outlive the run_session call.
    options.after_start = [&] {
        place(dot, true);
        place(mark, false);
    };
    SessionResult result = run_session(options);

    int failures = 0;
    if (!result.started) {
        std::cout << "  start-up failed\n";
        ++failures;
    }
    std::string expected;
    if (result.started && read_file("out", expected)) {
        // A bar in the expected text asks for dot to be checked too; without one the text alone is
        // compared.
        std::string actual = expected.find('|') != std::string::npos ? text_with_dot() : current_text();
        if (actual != expected) {
            show_diff("text", expected, actual);
            ++failures;
        }
    }
    if (read_file("message", expected)) {
        std::string actual = message_line();
        if (rtrim(actual) != rtrim(expected)) {
            show_diff("message line", rtrim(expected) + "\n", rtrim(actual) + "\n");
            ++failures;
        }
    }
    if (read_file("screen", expected)) {
        std::vector<std::string> want = split_lines(expected);
        std::string want_text, got_text;
        // Compares as many rows as the file has, from the top, so a three-line file checks rows 0
        // to 2 and ignores the rest.
        for (size_t i = 0; i < want.size(); ++i) {
            want_text += rtrim(want[i]) + "\n";
            got_text += rtrim(screen_row(static_cast<int>(i))) + "\n";
        }
        if (want_text != got_text) {
            show_diff("screen", want_text, got_text);
            ++failures;
        }
    }
    if (read_file("cursor", expected)) {
        std::istringstream in(expected);
        // A number absent from the file leaves -1, so it isn't taken for position 0.
        int row = -1, column = -1;
        in >> row >> column;
        if (row != memory_terminal.cursor_row || column != memory_terminal.cursor_column) {
            std::cout << "  cursor at " << memory_terminal.cursor_row << " " << memory_terminal.cursor_column
                      << ", expected " << row << " " << column << "\n";
            ++failures;
        }
    }
    if (read_file("status", expected)) {
        int want = std::atoi(expected.c_str());
        // A session still waiting for keys has not exited, so it fails whatever status is
        // expected.
        if (result.script_ran_out || result.exit_status != want) {
            std::cout << "  exit status " << (result.script_ran_out ? "(still running)" : std::to_string(result.exit_status))
                      << ", expected " << want << "\n";
            ++failures;
        }
    }
    for (const auto& e : fs::directory_iterator(case_dir)) {
        std::string name = e.path().filename().string();
        if (name.rfind("out.", 0) != 0) continue;
        // "out.notes.txt" holds the expected content of "notes.txt". The plain "out" file lacks
        // the dot and was passed over above.
        std::string target = name.substr(4), want, got;
        read_file(e.path(), want);
        if (!read_file(work / target, got)) got = "(no such file)\n";
        if (want != got) {
            show_diff("file " + target, want, got);
            ++failures;
        }
    }
    // Steps out of the working folder before deleting it.
    fs::current_path("/");
    fs::remove_all(work);
    // Reduced to 0 or 1 because an exit status keeps just its low 8 bits: 256 failures would
    // otherwise read as a pass.
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: ozmin_session_tests CASES_DIR [CASE ...]\n";
        return 2;
    }
    fs::path root = fs::absolute(argv[1]);
    std::vector<fs::path> cases;
    if (argc > 2) {
        for (int i = 2; i < argc; ++i) {
            fs::path p = fs::path(argv[i]).is_absolute() ? fs::path(argv[i]) : root / argv[i];
            // A name that isn't a case under the root is taken as a path from the current folder.
            if (!fs::exists(p / "keys")) p = fs::absolute(argv[i]);
            cases.push_back(p);
        }
    } else {
        // Cases are grouped in a folder per subsystem; any depth is found.
        for (const auto& e : fs::recursive_directory_iterator(root))
            if (e.is_directory() && fs::exists(e.path() / "keys")) cases.push_back(e.path());
        // Directory iteration has no set order, so sorting keeps runs comparable. Cases named on
        // the command line keep their given order.
        std::sort(cases.begin(), cases.end());
    }
    int passed = 0, failed = 0, skipped = 0;
    for (const auto& c : cases) {
        std::string name = fs::relative(c, root).string();
        std::string reason;
        if (read_file(c / "skip", reason)) {
            std::cout << "SKIP " << name << ": " << rtrim(reason) << "\n";
            ++skipped;
            continue;
        }
        // Output still buffered at the fork would be copied into the child and printed twice.
        std::cout.flush();
        pid_t pid = fork();
        if (pid == 0) {
            // A hang ends in SIGALRM, whose default action kills the child, and the parent reports
            // it as a signal.
            alarm(CASE_TIMEOUT_SECONDS);
            std::cout.flush();
            int rc = run_case(c);
            std::cout.flush();
            // Leaves without running static destructors or exit handlers, which also means no
            // flushing, hence the flush just before.
            std::_Exit(rc);
        }
        int status = 0;
        // Waits for each child before starting the next, so reports don't mix.
        waitpid(pid, &status, 0);
        bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (WIFSIGNALED(status))
            std::cout << "  crashed or timed out (signal " << WTERMSIG(status) << ")\n";
        std::cout << (ok ? "PASS " : "FAIL ") << name << "\n";
        (ok ? passed : failed)++;
    }
    std::cout << passed << " passed, " << failed << " failed";
    if (skipped) std::cout << ", " << skipped << " skipped";
    std::cout << "\n";
    // Skipped cases don't affect the exit status.
    return failed == 0 ? 0 : 1;
}
