// Bytes between buffers and programs, and the undoable replacement of a buffer's text.
#include "commands/files/captured_text.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "ground/status.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/line_internal.h"
#include "text/undo.h"
#include "text/view.h"

namespace {

constexpr size_t BLOCK = 64 * 1024;
// Captured output is read in blocks of this size, page-aligned (the kernel copies
// faster into a page-aligned buffer than into one a few bytes off).
constexpr size_t READ_BLOCK = 128 * 1024;
constexpr size_t READ_ALIGN = 4096;
// How often a long replacement looks at the keyboard.
constexpr long ABORT_CHECK_LINES = 4096;

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

std::string write_buffer_lines(const Buffer* buffer, int fd) {
    // A file-size limit must show as a failed write, not end the editor.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
    std::string block;
    block.reserve(BLOCK + 1);
    const Line* header = buffer->header_line;
    for (const Line* line = header->next; line != header; line = line->next) {
        std::string_view text = line->view();
        if (block.size() + text.size() + 1 > BLOCK) {
            if (!write_all(fd, block)) return std::strerror(errno);
            block.clear();
        }
        if (text.size() + 1 > BLOCK) {
            if (!write_all(fd, text) || !write_all(fd, "\n")) return std::strerror(errno);
            continue;
        }
        block += text;
        block += '\n';
    }
    if (!write_all(fd, block)) return std::strerror(errno);
    return {};
}

std::string read_whole_file(int fd, std::string& bytes) {
    bytes.clear();
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<size_t>(st.st_size));
    if (lseek(fd, 0, SEEK_SET) < 0) return std::strerror(errno);
    char block[BLOCK];
    for (;;) {
        ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::strerror(errno);
        if (n == 0) return {};
        bytes.append(block, static_cast<size_t>(n));
    }
}

CapturedLines::CapturedLines(int descriptor)
    : fd(descriptor), block(static_cast<char*>(::operator new(READ_BLOCK, std::align_val_t{READ_ALIGN}))) {
    if (lseek(fd, 0, SEEK_SET) < 0) {
        problem = std::strerror(errno);
        ended = true;
    }
}

CapturedLines::~CapturedLines() { ::operator delete(block, std::align_val_t{READ_ALIGN}); }

namespace {

// The next block into lines.block; false at the end or on an error.
bool refill(CapturedLines& lines) {
    lines.pos = lines.end = 0;
    if (lines.ended) return false;
    for (;;) {
        ssize_t n = ::read(lines.fd, lines.block, READ_BLOCK);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n < 0) lines.problem = std::strerror(errno);
            lines.ended = true;
            return false;
        }
        lines.end = static_cast<size_t>(n);
        return true;
    }
}

}  // namespace

bool next_captured_line(CapturedLines& lines, std::string_view& line) {
    // The common case: the whole line lies in the block.
    if (lines.pos < lines.end) {
        const char* from = lines.block + lines.pos;
        const void* feed = std::memchr(from, '\n', lines.end - lines.pos);
        if (feed) {
            size_t n = static_cast<size_t>(static_cast<const char*>(feed) - from);
            lines.pos += n + 1;
            line = {from, n};
            lines.count++;
            return true;
        }
    }
    lines.carry.assign(lines.block + lines.pos, lines.end - lines.pos);
    while (refill(lines)) {
        const void* feed = std::memchr(lines.block, '\n', lines.end);
        size_t n = feed ? static_cast<size_t>(static_cast<const char*>(feed) - lines.block) : lines.end;
        lines.carry.append(lines.block, n);
        if (feed) {
            lines.pos = n + 1;
            line = lines.carry;
            lines.count++;
            return true;
        }
    }
    // The end: a last line without its line feed is a line too, unless the reading
    // failed (the caller says so and stops).
    if (lines.carry.empty() || !lines.problem.empty()) return false;
    line = lines.carry;
    lines.count++;
    return true;
}

bool buffer_holds_lines(const Buffer* buffer, CapturedLines& lines) {
    const Line* header = buffer->header_line;
    const Line* line = header->next;
    std::string_view text;
    while (next_captured_line(lines, text)) {
        if (line == header || line->view() != text) return false;
        line = line->next;
    }
    return line == header && lines.problem.empty();
}

int replace_buffer_text(CapturedLines& lines, bool (*abort_requested)()) {
    Buffer* b = text_state.current_buffer;
    View* view = text_state.current_view;
    if (!b || !view) return FALSE;
    Line* header = b->header_line;
    // One boundary before the change: undo goes back to it in one step, also when
    // the change is made from a command line.
    record_undo(UNDO_CMND, 0, nullptr);
    long count = 0;  // every byte and the line break after each line
    for (Line* line = header->next; line != header; line = line->next) count += long{line->used} + 1;
    view->dot_line = header->next;
    view->dot_offset = 0;
    int status = delete_chars(count, false);
    std::string_view text;
    long i = 0;
    for (; status == TRUE && next_captured_line(lines, text); ++i) {
        // Between lines: the one before has no line break yet.
        if (i > 0) status = insert_newline();
        // The bytes go in as they are: a CR in the output is a byte, not a line break.
        if (status == TRUE && !text.empty()) status = line_insert_bytes(text);
        if (status == TRUE && abort_requested && i % ABORT_CHECK_LINES == ABORT_CHECK_LINES - 1 &&
            abort_requested())
            status = ABORT;
    }
    if (status == TRUE && !lines.problem.empty()) status = FALSE;
    // A line break at the end of the buffer makes an empty line there: the last line,
    // when it is empty, needs one too.
    if (status == TRUE && i > 0 && view->dot_line == header) status = insert_newline();
    if (status != TRUE && text_state.undoflag) {
        while (b->undo_list && b->undo_list->kind != UNDO_CMND)
            if (undo_one() != TRUE) break;
        discard_redo(b);  // taken back, not undone by the user: nothing to redo
    }
    view->dot_line = header->next;
    view->dot_offset = 0;
    view->flags |= WIN_MOVED | WIN_REDRAW;
    return status;
}
