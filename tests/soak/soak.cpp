// The soak test: the real editor (normally its AddressSanitizer build) in a
// pseudo-terminal for a given time, playing random but valid sessions: typing,
// line breaks, deletions, kills and yanks, undo, movement, windows, another buffer,
// files saved and read again, resizes and restarts. After every step the file is
// saved and must equal the model of the text this program keeps.
//
//   ozmin_soak [--minutes M] [--editor PATH] [--seed N] [--log DIR]
//
// Every edit happens at a position reached from the top of the buffer (M-<, a
// counted ^N, ^A, a counted ^F), so the model needs no cursor of its own, and every
// step ends with a save and a message the program waits for (a numbered mark set),
// so keys never run ahead of the check. Exits 1 with the seed, the step and the screen on a mismatch,
// a hang or a crash (the sanitizer's report is in the log directory).
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/pty_session.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int WAIT_MS = 20000;  // for one step under the sanitizer, on a busy machine
const std::string FILE_NAME = "soak.txt";

struct Model {
    std::vector<std::string> lines;               // never empty: the file has a line
    std::vector<std::vector<std::string>> undo;   // the text before each edit since the last read
    std::string kill;                             // the last kill
    std::string text() const {
        std::string out;
        for (const auto& l : lines) out += l + "\n";
        return out;
    }
    void edit() { undo.push_back(lines); }
    void insert(size_t li, size_t col, std::string_view s) {
        std::string suffix = lines[li].substr(col);
        lines[li].resize(col);
        size_t at = li;
        for (char c : s) {
            if (c == '\n') {
                lines.insert(lines.begin() + static_cast<long>(at) + 1, std::string());
                at++;
            } else {
                lines[at] += c;
            }
        }
        lines[at] += suffix;
    }
    void join(size_t li) {
        lines[li] += lines[li + 1];
        lines.erase(lines.begin() + static_cast<long>(li) + 1);
    }
};

struct Soak {
    std::mt19937_64 random;
    std::string editor = OZMIN_BINARY;
    std::string log_dir;
    std::string dir;  // the session's directory
    PtySession s;
    Model model;
    long step = 0;
    long sessions = 0;
    std::string last_keys;
    int rows = 24, columns = 80;
    bool scratch_changed = false;

    size_t pick(size_t n) { return n == 0 ? 0 : static_cast<size_t>(random() % n); }
    bool chance(int percent) { return static_cast<int>(random() % 100) < percent; }

    [[noreturn]] void fail(const std::string& why) {
        std::fprintf(stderr, "soak: FAILED at step %ld (session %ld): %s\n", step, sessions, why.c_str());
        std::string keys;
        for (unsigned char c : last_keys) {
            char b[8];
            if (c < 32 || c >= 127) std::snprintf(b, sizeof b, "\\x%02x", c);
            else std::snprintf(b, sizeof b, "%c", c);
            keys += b;
        }
        std::fprintf(stderr, "soak: last keys: %s\nsoak: screen:\n%s\n", keys.c_str(), pty_screen(s).c_str());
        if (s.exited) std::fprintf(stderr, "soak: the editor ended, wait status %d\n", s.wait_status);
        std::fprintf(stderr, "soak: sanitizer reports, if any: %s/asan.*\n", log_dir.c_str());
        pty_stop(s);
        std::exit(1);
    }

    std::string file_text() {
        std::ifstream in(dir + "/" + FILE_NAME, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    // A new session, in a new directory, on the file as the model has it (the last
    // step checked that the saved file is that text).
    void start() {
        sessions++;
        PtyOptions o;
        o.program = editor;
        o.rows = rows;
        o.columns = columns;
        o.args = {FILE_NAME};
        o.files = {{FILE_NAME, model.text()}};
        o.environment = {{"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1:log_path=" + log_dir + "/asan"},
                         {"UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1:log_path=" + log_dir + "/ubsan"}};
        s = PtySession{};
        if (!pty_start(s, o)) fail("the editor could not be started");
        dir = s.directory;
        if (!pty_wait_for_text(s, "OzminWrite", WAIT_MS)) fail("no first screen");
        model.undo.clear();
        scratch_changed = false;
    }

    // Leaves the editor, which must end with status 0.
    void leave() {
        send("\x18\x03");
        // The question may be cut short by a narrow terminal.
        if (scratch_changed) {
            if (!pty_wait_for_text(s, "Modified buf", WAIT_MS)) fail("no question at exit");
            pty_send(s, "y");
        }
        if (!pty_wait_exit(s, WAIT_MS)) fail("the editor did not exit");
        if (!WIFEXITED(s.wait_status) || WEXITSTATUS(s.wait_status) != 0) fail("the editor exited with a failure");
        pty_stop(s);
    }

    void send(const std::string& keys) {
        last_keys = keys;
        pty_send(s, keys);
    }

    // Sets a mark numbered after the step and waits for its message: every key sent
    // before has been handled then. The step before showed another number.
    void sync() {
        std::string number = std::to_string(1 + step % 15);
        std::string marker = "[Mark " + number + " set]";
        pty_send(s, "\x1b" + number + "\x1b.");
        if (!pty_wait_for_text(s, marker, WAIT_MS)) fail(s.exited ? "the editor ended" : "no answer (a hang?)");
    }

    // Keys that put the dot at line li, column col (both from 0).
    static std::string position(size_t li, size_t col) {
        std::string k = "\x1b<";
        if (li > 0) k += "\x1b" + std::to_string(li) + "\x0e";
        k += "\x01";
        if (col > 0) k += "\x1b" + std::to_string(col) + "\x06";
        return k;
    }

    std::string random_text(size_t max) {
        std::string t;
        size_t n = 1 + pick(max);
        for (size_t i = 0; i < n; i++) t += static_cast<char>(chance(15) ? ' ' : 33 + pick(94));
        return t;
    }

    // One random action: its keys, with the model changed to match.
    std::string action() {
        Model& m = model;
        size_t li = pick(m.lines.size());
        size_t col = pick(m.lines[li].size() + 1);
        bool big = m.text().size() > 20000 || m.lines.size() > 300;
        if (chance(2)) {  // a restart (from the saved file)
            restart();
            return "";
        }
        switch (pick(big ? 8 : 12)) {
        case 0:  // kill (once or twice) and yank elsewhere (or not at all)
        case 1: {
            std::string k = position(li, col);
            m.kill.clear();
            int kills = chance(40) ? 2 : 1;
            // Each ^K is an edit of its own; consecutive kills collect in one kill.
            for (int i = 0; i < kills; i++) {
                if (col < m.lines[li].size()) {
                    m.edit();
                    m.kill += m.lines[li].substr(col);
                    m.lines[li].resize(col);
                } else if (li + 1 < m.lines.size()) {
                    m.edit();
                    m.kill += "\n";
                    m.join(li);
                } else {
                    break;
                }
                k += "\x0b";
            }
            int yanks = static_cast<int>(pick(3));
            if (m.kill.empty()) yanks = 0;
            if (yanks > 0) {
                size_t yl = pick(m.lines.size());
                size_t yc = pick(m.lines[yl].size() + 1);
                k += position(yl, yc);
                for (int i = 0; i < yanks; i++) {
                    m.edit();
                    m.insert(yl, yc, m.kill);
                    // The dot is after the yanked text.
                    size_t breaks = 0, tail = 0;
                    for (char c : m.kill) {
                        if (c == '\n') {
                            breaks++;
                            tail = 0;
                        } else {
                            tail++;
                        }
                    }
                    yc = breaks ? tail : yc + tail;
                    yl += breaks;
                    k += "\x19";
                }
            }
            return k;
        }
        case 2: {  // delete backward
            if (col == 0 && li == 0) return "";
            m.edit();
            if (col > 0) m.lines[li].erase(col - 1, 1);
            else m.join(li - 1);
            return position(li, col) + "\x7f";
        }
        case 3: {  // delete forward
            if (col == m.lines[li].size() && li + 1 == m.lines.size()) return "";
            m.edit();
            if (col < m.lines[li].size()) m.lines[li].erase(col, 1);
            else m.join(li);
            return position(li, col) + "\x04";
        }
        case 4: {  // undo, up to three edits back
            size_t n = std::min<size_t>(1 + pick(3), m.undo.size());
            std::string k;
            for (size_t i = 0; i < n; i++) {
                m.lines = m.undo.back();
                m.undo.pop_back();
                k += "\x1f";
            }
            return k;
        }
        case 5: {  // typing
            std::string t = random_text(12);
            // Each typed character is a command, and an edit, of its own.
            for (size_t i = 0; i < t.size(); i++) {
                m.edit();
                m.insert(li, col + i, std::string(1, t[i]));
            }
            return position(li, col) + t;
        }
        case 6: {  // line break
            m.edit();
            m.insert(li, col, "\n");
            return position(li, col) + "\r";
        }
        case 7: {  // movement only
            static const char* const moves[] = {"\x06", "\x02", "\x0e", "\x10", "\x01", "\x05", "\x1b>",
                                                "\x1b" "f", "\x1b" "b", "\x16", "\x1b" "v", "\x1b<"};
            std::string k;
            for (size_t i = 0, n = 1 + pick(6); i < n; i++) k += moves[pick(std::size(moves))];
            return k;
        }
        case 8: {  // windows
            static const char* const keys[] = {"\x18" "2", "\x18o", "\x18" "1", "\x18o\x18o"};
            return keys[pick(std::size(keys))];
        }
        case 9:  // another buffer, typed into, and back
            scratch_changed = true;
            return "\x18" "bscratch\r" + random_text(8) + "\r" + "\x18" "b" + FILE_NAME + "\r";
        case 10:  // read the file again (it was saved at the end of the last step)
            m.undo.clear();
            return "\x18\x12" + FILE_NAME + "\r";
        default: {  // a resize
            rows = 6 + static_cast<int>(pick(40));
            columns = 20 + static_cast<int>(pick(120));
            pty_resize(s, rows, columns);
            return "";
        }
        }
    }

    void restart() {
        leave();
        start();
    }

    void one_step() {
        step++;
        std::string keys = action();
        send(keys + "\x18\x13");
        sync();
        std::string on_disk = file_text();
        if (on_disk != model.text()) {
            std::string want = model.text();
            size_t at = 0;
            while (at < on_disk.size() && at < want.size() && on_disk[at] == want[at]) at++;
            fail("the file differs from the model at byte " + std::to_string(at) + ":\n  file:  " +
                 on_disk.substr(at > 20 ? at - 20 : 0, 60) + "\n  model: " + want.substr(at > 20 ? at - 20 : 0, 60));
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    double minutes = 1;
    uint64_t seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    Soak soak;
    soak.log_dir = std::filesystem::temp_directory_path().string() + "/ozmin-soak-logs";
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--minutes") minutes = std::atof(argv[i + 1]);
        else if (a == "--editor") soak.editor = std::filesystem::absolute(argv[i + 1]).string();
        else if (a == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (a == "--log") soak.log_dir = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: ozmin_soak [--minutes M] [--editor PATH] [--seed N] [--log DIR]\n");
            return 2;
        }
    }
    std::filesystem::create_directories(soak.log_dir);
    std::printf("soak: %s for %.1f minutes, seed %llu\n", soak.editor.c_str(), minutes,
                static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    soak.random.seed(seed);
    soak.model.lines = {"The soak test's file.", "", "A second paragraph, of two", "lines."};
    soak.start();
    auto end = Clock::now() + std::chrono::milliseconds(static_cast<long>(minutes * 60000));
    while (Clock::now() < end) soak.one_step();
    soak.leave();
    std::printf("soak: passed: %ld steps in %ld sessions, %zu lines at the end\n", soak.step, soak.sessions,
                soak.model.lines.size());
    return 0;
}
