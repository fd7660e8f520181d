// The emergency save of the changed buffers (see the header). It runs from a signal's
// handler or on the way out after one, so it works on fixed buffers with system calls
// and reads the text model without changing it.
#include "commands/files/emergency_save.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "services/files/file_io.h"
#include "services/files/temp_name.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr size_t PATH_SIZE = 4096;
constexpr size_t BASE_MAX = 200;    // ".BASE.save-PID-N" stays within NAME_MAX
constexpr int NUMBERED_MAX = 1000;  // NAME.save, then NAME.save.1 to NAME.save.999
constexpr int TEMPORARY_TRIES = 100;
constexpr size_t BLOCK_SIZE = 64 * 1024;
constexpr size_t REPORT_SIZE = 32 * 1024;

// A text in a fixed array, always NUL-terminated; what does not fit is dropped and noted.
template <size_t N>
struct FixedText {
    char bytes[N] = {};
    size_t length = 0;
    bool full = false;
    void clear() {
        length = 0;
        full = false;
        bytes[0] = '\0';
    }
    void add(std::string_view s) {
        size_t n = s.size();
        if (length + n >= N) {
            full = true;
            n = N - 1 - length;
        }
        memcpy(bytes + length, s.data(), n);
        length += n;
        bytes[length] = '\0';
    }
    void add_number(unsigned long value) {
        char digits[24];
        size_t i = sizeof digits;
        do {
            digits[--i] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        add(std::string_view(digits + i, sizeof digits - i));
    }
    // Bytes a terminal would act on are shown as "?".
    void add_printable(std::string_view s) {
        for (char c : s) {
            unsigned char u = static_cast<unsigned char>(c);
            add(u < 0x20 || u == 0x7F ? std::string_view("?") : std::string_view(&c, 1));
        }
    }
    const char* c_str() const { return bytes; }
    std::string_view view() const { return {bytes, length}; }
};

using Path = FixedText<PATH_SIZE>;

struct EmergencyState {
    Path home;                      // HOME with a trailing "/"; empty: none
    Path temporary;                 // the temporary directory, with a trailing "/"
    Path working;                   // the working directory, for the report
    FixedText<REPORT_SIZE> report;  // one line per changed buffer
    int saved = 0, failed = 0;
    char block[BLOCK_SIZE];         // the output block
};
EmergencyState emergency;  // static storage: nothing is allocated when a signal comes

struct Output {
    int fd = -1;
    size_t used = 0;
    bool encipher = false;
    int error = 0;  // errno of the first failure; 0: none
};

bool flush_block(Output& out) {
    size_t done = 0;
    while (done < out.used && out.error == 0) {
        ssize_t n = write(out.fd, emergency.block + done, out.used - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) out.error = n == 0 ? EIO : errno;
        else done += static_cast<size_t>(n);
    }
    out.used = 0;
    return out.error == 0;
}

void put(Output& out, const char* text, size_t length, bool encipher) {
    while (length > 0 && out.error == 0) {
        size_t n = BLOCK_SIZE - out.used;
        if (n > length) n = length;
        char* to = emergency.block + out.used;
        memcpy(to, text, n);
        if (encipher) crypt_text(to, static_cast<int32_t>(n));
        out.used += n;
        text += n;
        length -= n;
        if (out.used == BLOCK_SIZE) flush_block(out);
    }
}

// The lines from `first` up to `stop` (the header line, or nullptr for a hidden chain).
void put_lines(Output& out, const Line* first, const Line* stop, std::string_view line_end) {
    for (const Line* line = first; line && line != stop && out.error == 0; line = line->next) {
        put(out, line->text(), static_cast<size_t>(line->used), out.encipher);
        put(out, line_end.data(), line_end.size(), false);
    }
}

// The whole text, the lines a narrowing hides included, with the line ends of a save.
void put_buffer(Output& out, const Buffer* buffer) {
    const std::string& lterm = file_state.lterm;
    std::string_view line_end = !lterm.empty() ? std::string_view(lterm) : buffer->crlf ? "\r\n" : "\n";
    put_lines(out, buffer->narrow_top, nullptr, line_end);
    put_lines(out, buffer->header_line->next, buffer->header_line, line_end);
    put_lines(out, buffer->narrow_bottom, nullptr, line_end);
    flush_block(out);
}

void sync_directory(const char* dir) {
    int fd = open(*dir ? dir : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

int create_temporary(const Path& dir, std::string_view base, Path& name) {
    for (int n = 0; n < TEMPORARY_TRIES; n++) {
        name.clear();
        name.add(dir.view());
        name.add(".");
        name.add(base);
        name.add(".save-");
        name.add_number(static_cast<unsigned long>(getpid()));
        name.add("-");
        name.add_number(static_cast<unsigned long>(n));
        if (name.full) {
            errno = ENAMETOOLONG;
            return -1;
        }
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Gives the written temporary file the first free name of NAME.save, NAME.save.1, ...
// without ever replacing a file.
bool place(const Path& temp, const Path& dir, std::string_view base, Path& name) {
    for (int k = 0; k < NUMBERED_MAX; k++) {
        name.clear();
        name.add(dir.view());
        name.add(base);
        name.add(".save");
        if (k > 0) {
            name.add(".");
            name.add_number(static_cast<unsigned long>(k));
        }
        if (name.full) {
            errno = ENAMETOOLONG;
            return false;
        }
        if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) return true;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
        // A file system that cannot refuse to replace in a rename refuses in a link.
        if (link(temp.c_str(), name.c_str()) == 0) {
            unlink(temp.c_str());
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

// One try in one directory; 0 or the errno of the failure.
int save_in(const Buffer* buffer, bool encipher, const Path& dir, std::string_view base, Path& name) {
    Path temp;
    int fd = create_temporary(dir, base, temp);
    if (fd < 0) return errno;
    fchmod(fd, 0600);  // whatever the umask
    Output out;
    out.fd = fd;
    out.encipher = encipher;
    if (encipher) {
        // The cipher continues from the typed key, as prepare_encryption leaves it.
        char key[KEY_MAX + 1];
        size_t n = buffer->key.size() < KEY_MAX ? buffer->key.size() : KEY_MAX;
        memcpy(key, buffer->key.data(), n);
        crypt_reset();
        crypt_text(key, static_cast<int32_t>(n));
    }
    put_buffer(out, buffer);
    if (out.error == 0 && fsync(fd) != 0) out.error = errno;
    if (close(fd) != 0 && out.error == 0) out.error = errno;
    if (out.error == 0 && !place(temp, dir, base, name)) out.error = errno;
    if (out.error != 0) {
        unlink(temp.c_str());
        return out.error;
    }
    sync_directory(dir.c_str());
    return 0;
}

// A buffer name as a file name in one directory: no "/", no control bytes.
void safe_base(std::string_view buffer_name, FixedText<BASE_MAX + 1>& base) {
    base.clear();
    for (char c : buffer_name) {
        unsigned char u = static_cast<unsigned char>(c);
        base.add(c == '/' || u < 0x20 || u == 0x7F ? std::string_view("_") : std::string_view(&c, 1));
    }
    if (base.length == 0) base.add("buffer");
}

void report_line(const Buffer* buffer, const Path& name, int error, bool plain_crypt) {
    auto& r = emergency.report;
    r.add("ozmin:   \"");
    r.add_printable(buffer->name);
    if (error != 0) {
        r.add("\" NOT SAVED: ");
        const char* why = strerrordesc_np(error);
        r.add(why ? why : "unknown error");
    } else {
        r.add("\" in ");
        if (name.bytes[0] != '/' && emergency.working.length > 0) {
            r.add_printable(emergency.working.view());
            r.add("/");
        }
        r.add_printable(name.view());
        if (plain_crypt) r.add(" (not enciphered: no key was given)");
    }
    r.add("\n");
}

void save_buffer(const Buffer* buffer) {
    bool crypt = (buffer->modes & MD_CRYPT) != 0;
    bool encipher = crypt && !buffer->key.empty();
    const std::string& file = buffer->file_name;
    size_t slash = file.rfind('/');
    size_t base_at = slash == std::string::npos ? 0 : slash + 1;
    Path own;
    FixedText<BASE_MAX + 1> base;
    if (base_at < file.size()) {
        own.add(std::string_view(file).substr(0, base_at));
        base.add(std::string_view(file).substr(base_at));
    } else {
        own.add(emergency.home.view());
        safe_base(buffer->name, base);
    }
    const Path* dirs[] = {&own, &emergency.temporary};
    Path name;
    int error = ENOENT;
    for (const Path* dir : dirs) {
        if (dir == &own && base_at >= file.size() && emergency.home.length == 0) continue;
        if (dir->full) continue;
        error = save_in(buffer, encipher, *dir, base.view(), name);
        if (error == 0) break;
    }
    if (error == 0) emergency.saved++;
    else emergency.failed++;
    report_line(buffer, name, error, crypt && !encipher);
}

void copy_directory(Path& to, const std::string& dir) {
    to.clear();
    if (dir.empty()) return;
    to.add(dir);
    if (dir.back() != '/') to.add("/");
    if (to.full) to.clear();
}

}  // namespace

void emergency_save_prepare() {
    const char* home = getenv("HOME");
    copy_directory(emergency.home, home ? home : "");
    copy_directory(emergency.temporary, temp_directory());
}

int emergency_save_all() {
    emergency.report.clear();
    emergency.saved = emergency.failed = 0;
    emergency.working.clear();
    if (getcwd(emergency.working.bytes, PATH_SIZE)) emergency.working.length = strlen(emergency.working.bytes);
    else emergency.working.clear();
    // The cipher's state belongs to whatever transfer the signal interrupted.
    uint32_t crypt_state = file_state.crypt_state;
    int crypt_position = file_state.crypt_position;
    for (const Buffer* b = text_state.buffer_list; b; b = b->next)
        if ((b->flags & BF_CHANGED) && !(b->flags & BF_INVISIBLE)) save_buffer(b);
    file_state.crypt_state = crypt_state;
    file_state.crypt_position = crypt_position;
    return emergency.saved;
}

void emergency_save_report(int fd, int signal) {
    if (emergency.saved + emergency.failed == 0) return;
    FixedText<128> head;
    head.add("ozmin: ended by SIG");
    const char* name = sigabbrev_np(signal);
    if (name) head.add(name);
    else head.add_number(static_cast<unsigned long>(signal));
    head.add(emergency.failed ? "; saving the changed buffers:\n" : "; the changed buffers are saved:\n");
    std::string_view parts[] = {head.view(), emergency.report.view(),
                                emergency.report.full ? "ozmin:   (more not listed)\n" : ""};
    for (std::string_view p : parts) {
        while (!p.empty()) {
            ssize_t n = write(fd, p.data(), p.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            p.remove_prefix(static_cast<size_t>(n));
        }
    }
}

void emergency_save(int signal) {
    int saved_errno = errno;
    emergency_save_all();
    emergency_save_report(STDERR_FILENO, signal);
    errno = saved_errno;
}
