// Bytes between buffers and programs, and the undoable replacement of a buffer's text.
#include "commands/files/captured_text.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ground/status.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/line_internal.h"
#include "text/undo.h"
#include "text/view.h"

namespace {

constexpr size_t BLOCK = 64 * 1024;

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

std::vector<std::string_view> split_lines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            lines.push_back(bytes);
            break;
        }
        lines.push_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
    }
    return lines;
}

bool buffer_holds_lines(const Buffer* buffer, const std::vector<std::string_view>& lines) {
    const Line* header = buffer->header_line;
    const Line* line = header->next;
    for (std::string_view text : lines) {
        if (line == header || line->view() != text) return false;
        line = line->next;
    }
    return line == header;
}

int replace_buffer_text(const std::vector<std::string_view>& lines) {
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
    for (size_t i = 0; status == TRUE && i < lines.size(); ++i) {
        // The bytes go in as they are: a CR in the output is a byte, not a line break.
        if (!lines[i].empty()) status = line_insert_bytes(lines[i]);
        // A line break at the end of the buffer makes an empty line there: the last
        // line, when it is empty, needs one too.
        bool last = i + 1 == lines.size();
        if (status == TRUE && (!last || view->dot_line == header)) status = insert_newline();
    }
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
