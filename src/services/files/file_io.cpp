// The one open text file: buffered reading by lines and writing of lines.
#include "services/files/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "ground/message.h"
#include "text/memory.h"

namespace {

constexpr size_t BLOCK_SIZE = 128 * 1024;
constexpr size_t BLOCK_ALIGN = 4096;
// An output that is fsync'ed at the end has its written pages sent to the disk every
// this many bytes, so the final fsync waits only for the last stretch.
constexpr off_t SYNC_AHEAD_BYTES = off_t{4} << 20;
constexpr int32_t LINE_START_SIZE = 128;
constexpr char EOF_MARK = 26;  // control-Z ends the input

// The read and write block, page-aligned. The kernel copies file pages in and out
// with a string move that runs several times slower on some processors when the
// two sides sit a few bytes apart within a page, as they would from a plain
// allocation of this size (malloc puts its 16-byte header before it).
struct Block {
    char* bytes = static_cast<char*>(::operator new(BLOCK_SIZE, std::align_val_t{BLOCK_ALIGN}));
    Block() = default;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    ~Block() { ::operator delete(bytes, std::align_val_t{BLOCK_ALIGN}); }
    char* data() { return bytes; }
    static constexpr size_t size() { return BLOCK_SIZE; }
};

// The stream. Its descriptor is closed whenever the record goes away.
struct OpenFile {
    int fd = -1;
    bool writing = false;
    bool input_ended = false;   // the last line was delivered (or the input stopped)
    bool failed = false;        // a read or write failed
    bool sync_ahead = false;    // writing: start writeback as the data goes out
    bool (*wait)(int fd) = nullptr;  // reading an adopted input: waits until it is readable
    off_t written = 0;          // writing: bytes written so far
    off_t kicked = 0;           // writing: bytes whose writeback has been started
    Block block;
    size_t pos = 0, end = 0;    // reading: unread bytes; writing: end = bytes held
    size_t mark = 0;            // reading: offset of the first control-Z in the block, or end
    bool encipher = false;      // writing: lines are enciphered (the cipher's setting at open)
    std::string line_end;       // writing: what ends each line ($lterm at open, or LF)
    int64_t line_ends = 0;      // reading: lines ended by a line feed
    int64_t crlf_ends = 0;      // reading: those of them that had exactly one CR before it
    OpenFile() = default;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
};

std::unique_ptr<OpenFile> open_file;
char* file_line = nullptr;  // receives each line read; file_state.file_line_size bytes

void free_line_buffer() {
    memory_free(file_line);
    file_line = nullptr;
    file_state.file_line_size = 0;
}

int64_t mtime_ns(const struct stat& st) {
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

FileIdentity identity_from(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), mtime_ns(st),
            static_cast<int64_t>(st.st_size)};
}

// A size limit must show up as a failed write, not kill the editor.
void ignore_size_limit_signal() {
    struct sigaction action{};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGXFSZ, &action, nullptr);
}

bool flush_output(OpenFile& file) {
    size_t done = 0;
    while (done < file.end && !file.failed) {
        ssize_t n = ::write(file.fd, file.block.data() + done, file.end - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            file_state.io_errno = n == 0 ? EIO : errno;
            file.failed = true;
            break;
        }
        done += static_cast<size_t>(n);
        file.written += n;
    }
    file.end = 0;
    if (file.sync_ahead && !file.failed && file.written - file.kicked >= SYNC_AHEAD_BYTES) {
        // Only a start: errors of the writeback are reported by the final fsync.
        sync_file_range(file.fd, file.kicked, file.written - file.kicked, SYNC_FILE_RANGE_WRITE);
        file.kicked = file.written;
    }
    return !file.failed;
}

void put_bytes(OpenFile& file, const char* text, size_t length, bool encipher) {
    while (length > 0 && !file.failed) {
        size_t room = file.block.size() - file.end;
        size_t n = length < room ? length : room;
        char* to = file.block.data() + file.end;
        std::memcpy(to, text, n);
        if (encipher) crypt_text(to, static_cast<int32_t>(n));
        file.end += n;
        text += n;
        length -= n;
        if (file.end == file.block.size()) flush_output(file);
    }
}

// The first line feed in [from, from + n), or nullptr. Lines are short as a rule, so
// an inline scan 16 bytes at a time beats a call to memchr for each.
const char* find_newline(const char* from, size_t n) {
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi8('\n');
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, feed));
        if (hits) return from + i + __builtin_ctz(static_cast<unsigned>(hits));
    }
    for (; i < n; i++)
        if (from[i] == '\n') return from + i;
    return nullptr;
#else
    return static_cast<const char*>(std::memchr(from, '\n', n));
#endif
}

// Refills the read block; false at the end of the input or on an error (failed set).
bool refill(OpenFile& file) {
    for (;;) {
        if (file.wait && !file.wait(file.fd)) {
            file_state.input_stopped = true;
            file.pos = file.end = file.mark = 0;
            return false;
        }
        ssize_t n = ::read(file.fd, file.block.data(), file.block.size());
        if (n < 0 && errno == EINTR) continue;
        // An inherited non-blocking pipe: the wait polls until there is more.
        if (n < 0 && errno == EAGAIN && file.wait) continue;
        if (n < 0) {
            file_state.io_errno = errno;
            file.failed = true;
            return false;
        }
        file.pos = 0;
        file.end = static_cast<size_t>(n);
        // One scan per block: lines before the first control-Z need no check of their own.
        const void* z = std::memchr(file.block.data(), EOF_MARK, file.end);
        file.mark = z ? static_cast<size_t>(static_cast<const char*>(z) - file.block.data()) : file.end;
        return n > 0;
    }
}

// Makes room for `count` bytes plus the terminating NUL, doubling the buffer.
bool grow_line_buffer(int64_t count) {
    if (count + 1 > std::numeric_limits<int32_t>::max()) return false;
    int64_t size = file_state.file_line_size;
    if (count + 1 <= size) return true;
    while (size < count + 1) size *= 2;
    if (size > std::numeric_limits<int32_t>::max()) size = std::numeric_limits<int32_t>::max();
    void* grown = memory_realloc(file_line, static_cast<size_t>(size));
    if (!grown) return false;
    file_line = static_cast<char*>(grown);
    file_state.file_line_size = static_cast<int32_t>(size);
    return true;
}

}  // namespace

FileStatus file_open_read(const std::string& name) {
    file_io_reset();
    file_state.open_error.clear();
    file_state.read_crlf = false;
    file_state.stopped_at_eof_mark = false;
    file_state.input_stopped = false;
    file_state.open_refused_stream = false;
    // Non-blocking so that a FIFO cannot hang the open; cleared again below.
    int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT) file_state.open_error = std::strerror(errno);
        return FILE_NOT_FOUND;
    }
    struct stat st{};
    const char* refusal = nullptr;
    if (fstat(fd, &st) != 0) refusal = std::strerror(errno);
    else if (S_ISDIR(st.st_mode)) refusal = "Is a directory";
    else if (!S_ISREG(st.st_mode)) refusal = "Not a regular file";
    if (refusal) {
        file_state.open_error = refusal;
        file_state.open_refused_stream =
            S_ISFIFO(st.st_mode) || (S_ISCHR(st.st_mode) && !isatty(fd));
        ::close(fd);
        return FILE_NOT_FOUND;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    open_file = std::make_unique<OpenFile>();
    open_file->fd = fd;
    file_state.opened = identity_from(st);
    return FILE_OK;
}

FileStatus file_open_stream(const std::string& name, bool (*wait)(int fd)) {
    file_io_reset();
    file_state.open_error.clear();
    int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        file_state.open_error = std::strerror(errno);
        return FILE_NOT_FOUND;
    }
    struct stat st{};
    // A terminal's keys are the editor's; a disk or a socket is no text.
    if (fstat(fd, &st) != 0 || !(S_ISFIFO(st.st_mode) || (S_ISCHR(st.st_mode) && !isatty(fd)))) {
        file_state.open_error = "Not a regular file";
        ::close(fd);
        return FILE_NOT_FOUND;
    }
    // Left non-blocking: the reads wait in `wait`, where the abort key reaches them.
    return file_adopt_read(fd, wait);
}

FileStatus file_adopt_read(int fd, bool (*wait)(int fd)) {
    file_io_reset();
    file_state.open_error.clear();
    file_state.read_crlf = false;
    file_state.stopped_at_eof_mark = false;
    file_state.input_stopped = false;
    open_file = std::make_unique<OpenFile>();
    open_file->fd = fd;
    open_file->wait = wait;
    struct stat st{};
    file_state.opened = fstat(fd, &st) == 0 ? identity_from(st) : FileIdentity{};
    return FILE_OK;
}

FileStatus file_open_write(const std::string& name, std::string_view mode) {
    file_io_reset();
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY;
    flags |= (!mode.empty() && mode[0] == 'a') ? O_APPEND : O_TRUNC;
    int fd = ::open(name.c_str(), flags, 0666);
    if (fd < 0) {
        write_message("Cannot open file for writing");
        return FILE_ERROR;
    }
    return file_adopt_write(fd);
}

FileStatus file_adopt_write(int fd) {
    if (open_file && open_file->fd == fd) open_file->fd = -1;
    file_io_reset();
    ignore_size_limit_signal();
    open_file = std::make_unique<OpenFile>();
    open_file->fd = fd;
    open_file->writing = true;
    open_file->encipher = file_state.crypt_active;
    open_file->line_end = !file_state.lterm.empty() ? file_state.lterm
                          : file_state.write_crlf   ? std::string("\r\n")
                                                    : std::string("\n");
    // An adopted output is a save, fsync'ed when complete. Appends start at the end.
    open_file->sync_ahead = true;
    off_t at = lseek(fd, 0, SEEK_CUR);
    struct stat st{};
    if ((fcntl(fd, F_GETFL) & O_APPEND) && fstat(fd, &st) == 0) at = st.st_size;
    open_file->written = open_file->kicked = at < 0 ? 0 : at;
    return FILE_OK;
}

FileStatus file_sync() {
    if (!open_file || !open_file->writing) return FILE_ERROR;
    if (!flush_output(*open_file) || fsync(open_file->fd) != 0) {
        if (!open_file->failed) file_state.io_errno = errno;
        open_file->failed = true;
        write_message("Write I/O error");
        return FILE_ERROR;
    }
    return FILE_OK;
}

FileStatus file_close() {
    free_line_buffer();
    if (!open_file) return FILE_OK;
    std::unique_ptr<OpenFile> file = std::move(open_file);
    FileStatus status = FILE_OK;
    if (!file->writing) file_state.read_crlf = file->line_ends > 0 && file->crlf_ends == file->line_ends;
    if (file->writing && !flush_output(*file)) {
        write_message("Write I/O error");
        status = FILE_ERROR;
    }
    int fd = file->fd;
    file->fd = -1;
    if (::close(fd) != 0 && status == FILE_OK) {
        file_state.io_errno = errno;
        write_message("Error closing file");
        status = FILE_ERROR;
    }
    return status;
}

FileStatus file_put_line(const char* text, int32_t length) {
    if (!open_file || !open_file->writing) return FILE_ERROR;
    OpenFile& file = *open_file;
    if (length > 0) put_bytes(file, text, static_cast<size_t>(length), file.encipher);
    put_bytes(file, file.line_end.data(), file.line_end.size(), false);
    if (file.failed) {
        write_message("Write I/O error");
        return FILE_ERROR;
    }
    return FILE_OK;
}

FileStatus file_get_line(const char*& line, int32_t& length) {
    if (!open_file || open_file->writing || open_file->input_ended) return FILE_END;
    OpenFile& file = *open_file;
    // The line buffer starts small again after a long line.
    if (file_state.file_line_size != LINE_START_SIZE) {
        free_line_buffer();
        file_line = static_cast<char*>(memory_alloc(LINE_START_SIZE));
        if (!file_line) return FILE_NO_MEMORY;
        file_state.file_line_size = LINE_START_SIZE;
    }
    // A short line whose end is in the block is handed out where it lies: its line
    // feed makes room for the NUL. Longer ones and those cut by the block's end are
    // gathered in the line buffer below.
    if (file.pos < file.mark) {
        char* from = file.block.data() + file.pos;
        size_t avail = std::min(file.mark - file.pos, static_cast<size_t>(LINE_START_SIZE));
        const char* newline = find_newline(from, avail);
        if (newline) {
            size_t full = static_cast<size_t>(newline - from);
            size_t n = full;
            file.pos += n + 1;
            while (n > 0 && from[n - 1] == '\r') n--;
            file.line_ends++;
            file.crlf_ends += full - n == 1;
            from[n] = '\0';
            if (file_state.crypt_active) crypt_text(from, static_cast<int32_t>(n));
            line = from;
            length = static_cast<int32_t>(n);
            return FILE_OK;
        }
    }
    int64_t count = 0;
    bool at_end = false;
    for (;;) {
        if (file.pos == file.end && !refill(file)) {
            at_end = true;
            break;
        }
        const char* from = file.block.data() + file.pos;
        size_t avail = file.mark - file.pos;  // bytes up to a control-Z or the block's end
        const char* newline = static_cast<const char*>(std::memchr(from, '\n', avail));
        size_t n = newline ? static_cast<size_t>(newline - from) : avail;
        bool mark = !newline && file.mark < file.end;
        if (!grow_line_buffer(count + static_cast<int64_t>(n))) return FILE_NO_MEMORY;
        std::memcpy(file_line + count, from, n);
        count += static_cast<int64_t>(n);
        file.pos += n;
        if (mark) {
            // Anything after the mark is not read; say so when there is something.
            file.pos++;
            bool more = file.pos < file.end || refill(file);
            // An input stopped while looking past the mark may have had more.
            if (file_state.input_stopped) more = true;
            file_state.input_stopped = false;
            file_state.stopped_at_eof_mark = more;
            file.failed = false;
            at_end = true;
            break;
        }
        if (newline) {
            file.pos++;
            break;
        }
    }
    int64_t full = count;
    while (count > 0 && file_line[count - 1] == '\r') count--;
    if (!at_end) {
        file.line_ends++;
        file.crlf_ends += full - count == 1;
    }
    if (at_end) {
        file.input_ended = true;
        if (file.failed) {
            write_message("File read error");
            return FILE_ERROR;
        }
        if (count == 0) return FILE_END;
    }
    file_line[count] = '\0';
    if (file_state.crypt_active) crypt_text(file_line, static_cast<int32_t>(count));
    line = file_line;
    length = static_cast<int32_t>(count);
    return FILE_OK;
}

bool file_exists(const std::string& name) {
    int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st{};
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return regular;
}

bool file_identity_of(const std::string& name, FileIdentity& id) {
    struct stat st{};
    if (::stat(name.c_str(), &st) != 0) return false;
    id = identity_from(st);
    return true;
}

void file_io_reset() {
    free_line_buffer();
    open_file.reset();
}
