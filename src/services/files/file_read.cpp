// Reading files into buffers: read_file_into_buffer, insert_file_at_dot and
// read_input_into_buffer.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "services/core/editor_buffers.h"
#include "services/core/hooks.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/files/file_io.h"
#include "services/files/file_read.h"
#include "services/files/file_write.h"
#include "services/files/input_wait.h"
#include "services/files/recovery_files.h"
#include "services/files/save_backup.h"
#include "text/view.h"
#include "text/buffer.h"
#include "text/line.h"
#include "text/line_internal.h"
#include "text/undo.h"

namespace {

struct ReadResult {
    FileStatus status = FILE_END;  // what ended the loop
    int64_t count = 0;             // lines read
};

// Read in a few milliseconds: "[Reading file]" is not worth a write of its own.
constexpr int64_t QUIET_READ_BYTES = int64_t{1} << 20;

// Reads the open file's lines and links each, in order, before `before` in b.
ReadResult read_lines_before(Buffer* b, Line* before) {
    ReadResult result;
    // Line numbers are found anew afterwards; without the cache each link is cheap.
    b->cached_line = nullptr;
    const char* text = nullptr;
    int32_t length = 0;
    while ((result.status = file_get_line(text, length)) == FILE_OK) {
        Line* line = line_alloc(length);
        if (!line) {
            result.status = FILE_NO_MEMORY;
            break;
        }
        if (length > 0) std::memcpy(line->text(), text, static_cast<size_t>(length));
        line_link_before_in(b, line, before);
        result.count++;
    }
    return result;
}

// "; interrupted save left backup NAME" when an in-place rewrite of the file just
// read was cut short and left its backup (the file may be part new, part old), and
// "; interrupted save left temporary file NAME" for a file a killed save was writing
// (where the filesystem has no unnamed files), which only takes room.
std::string backup_note(const std::string& file_name) {
    struct stat st{};
    if (::stat(file_name.c_str(), &st) != 0) return {};
    SaveBackups found = save_backups_find(resolve_links(file_name), st);
    std::string note;
    auto add = [&](std::string_view what, const std::string& newest, int count) {
        if (count == 0) return;
        note += "; interrupted save left " + std::string(what) + newest;
        if (count > 1) note += " and " + std::to_string(count - 1) + " more";
    };
    add("backup ", found.newest, found.count);
    add("temporary file ", found.newest_temporary, found.temporaries);
    return note;
}

// "[I/O ERROR, Read 12 lines]" and the like; true when the text is incomplete.
bool report_transfer(const ReadResult& result, std::string_view verb, const std::string& note) {
    std::string prefix;
    bool incomplete = false;
    if (result.status == FILE_ERROR) {
        prefix += "I/O ERROR, ";
        incomplete = true;
    }
    if (result.status == FILE_NO_MEMORY) {
        prefix += "OUT OF MEMORY, ";
        incomplete = true;
    }
    if (file_state.stopped_at_eof_mark) {
        prefix += "STOPPED AT CONTROL-Z, ";
        incomplete = true;
    }
    if (file_state.input_stopped) {
        prefix += "INTERRUPTED, ";
        incomplete = true;
    }
    write_message("[%s%s %D line%s%s]", prefix, verb, static_cast<long long>(result.count),
                  result.count > 1 ? "s" : "", note);
    return incomplete;
}

// What a read of the buffer's own file adds after the count: the line ends it keeps,
// a file that cannot be saved over, and a recovery file newer than the file.
std::string file_note(const std::string& file_name, bool crlf) {
    std::string note = crlf ? ", CR LF line ends" : "";
    struct stat st{};
    if (::stat(file_name.c_str(), &st) != 0) return note;
    if (file_is_read_only(file_name, st)) note += ", read-only";
    return note + recovery_note(file_name, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
}

void report_unreadable() {
    write_message("Cannot read file: %s", file_state.open_error);
}

}  // namespace

int read_file_into_buffer(const std::string& file_name, bool streams) {
    Buffer* buffer = text_state.current_buffer;
    if (!buffer) return FALSE;
    int status = clear_buffer(buffer);
    if (status != TRUE) return status;
    // A fresh read decides anew whether the text is complete.
    buffer->flags &= ~(BF_INVISIBLE | BF_CHANGED | BF_TRUNCATED);
    buffer->file_name = file_name;
    buffer->file_identity_name.clear();
    buffer->file_size = -1;
    buffer->crlf = false;
    run_hook(hook_state.readhook);
    status = prepare_encryption(buffer);
    if (status != TRUE) return status;

    // The terminal stays raw: keys typed meanwhile wait as keys, none raises a signal.
    int result = TRUE;
    bool opened_file = file_open_read(file_name) == FILE_OK;
    if (!opened_file && streams && file_state.open_refused_stream &&
        file_open_stream(file_name, wait_for_stream_input) == FILE_OK) {
        // A program's output: read like standard input, nothing to write it back to.
        buffer->file_name.clear();
        write_message("[Reading file]");
        ReadResult read = read_lines_before(buffer, buffer->header_line);
        file_close();
        if (report_transfer(read, "Read", "")) buffer->flags |= BF_TRUNCATED;
        if (read.status == FILE_ERROR) result = FALSE;
    } else if (!opened_file) {
        if (file_state.open_error.empty()) {
            write_message("[New file]");
        } else {
            // The empty buffer must not be saved over the file unasked.
            report_unreadable();
            buffer->flags |= BF_TRUNCATED;
        }
        result = FALSE;
    } else {
        FileIdentity opened = file_state.opened;
        // A small file is read before its messages could be seen: they go out with the
        // next flush (at start-up, with the first screen, instead of clearing it twice).
        MessageFlushHold hold(opened.size < QUIET_READ_BYTES);
        write_message("[Reading file]");
        ReadResult read = read_lines_before(buffer, buffer->header_line);
        file_close();
        buffer->crlf = file_state.read_crlf;
        std::string note = file_note(file_name, buffer->crlf) + backup_note(file_name);
        if (report_transfer(read, "Read", note)) buffer->flags |= BF_TRUNCATED;
        if (read.status == FILE_ERROR) result = FALSE;
        buffer->file_device = opened.device;
        buffer->file_inode = opened.inode;
        buffer->file_mtime_ns = opened.mtime_ns;
        buffer->file_size = opened.size;
        buffer->file_identity_name = file_name;
    }

    buffer->cached_line = nullptr;
    Line* first = buffer->header_line->next;
    buffer->dot_line = first;
    buffer->dot_offset = 0;
    views_start_at(buffer, first);  // on every screen
    return result;
}

int insert_file_at_dot(const std::string& file_name) {
    Buffer* buffer = text_state.current_buffer;
    Window* window = window_state.current_window;
    if (!buffer || !window) return FALSE;
    buffer->flags &= ~BF_INVISIBLE;
    if (file_open_read(file_name) != FILE_OK) {
        if (file_state.open_error.empty()) write_message("[No such file]");
        else report_unreadable();
        return FALSE;
    }
    write_message("[Inserting file]");
    int status = prepare_encryption(buffer);
    if (status != TRUE) {
        file_close();
        return status;
    }
    // The lines go in before the whole line of dot; every other position, marks
    // included, stays on its text.
    Line* dot_line = window->dot_line;
    ReadResult read = read_lines_before(buffer, dot_line);
    file_close();
    if (report_transfer(read, "Inserted", backup_note(file_name))) buffer->flags |= BF_TRUNCATED;
    if (read.count > 0) {
        buffer->flags |= BF_CHANGED;
        buffer->cached_line = nullptr;
        // Older undo records name lines by number; those numbers no longer hold.
        discard_undo(buffer);
    }
    window->dot_line = dot_line;
    window->dot_offset = 0;
    for_each_view(buffer, [](View* v) { v->flags |= WIN_REDRAW | WIN_MODELINE; });
    buffer->dot_line = window->dot_line;
    buffer->dot_offset = window->dot_offset;
    buffer->mark_line = window->mark_line;
    buffer->mark_offset = window->mark_offset;
    buffer->first_column = window->first_column;
    return read.status == FILE_ERROR ? FALSE : TRUE;
}

int read_input_into_buffer(Buffer* buffer, int fd, bool (*wait)(int fd)) {
    // The read hook and the key act on the buffer being read; no window shows it yet.
    Buffer* current = text_state.current_buffer;
    text_state.current_buffer = buffer;
    run_hook(hook_state.readhook);
    int status = prepare_encryption(buffer);
    text_state.current_buffer = current;
    if (status != TRUE) {
        ::close(fd);
        return status;
    }
    file_adopt_read(fd, wait);
    ReadResult read = read_lines_before(buffer, buffer->header_line);
    file_close();
    buffer->crlf = file_state.read_crlf;
    if (report_transfer(read, "Read", buffer->crlf ? ", CR LF line ends" : "")) buffer->flags |= BF_TRUNCATED;
    buffer->cached_line = nullptr;
    buffer->dot_line = buffer->header_line->next;
    buffer->dot_offset = 0;
    buffer->active = true;
    return read.status == FILE_ERROR ? FALSE : TRUE;
}
