// Line-oriented file access, one file open at a time, and the text cipher.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct Buffer;

enum FileStatus { FILE_OK = 0, FILE_NOT_FOUND = 1, FILE_END = 2, FILE_ERROR = 3,
                  FILE_NO_MEMORY = 4 };

// What identifies a file's contents on disk, to notice changes made behind our back.
struct FileIdentity {
    uint64_t device = 0, inode = 0;
    int64_t mtime_ns = 0, size = -1;  // size -1: unknown
};

// Cipher constants. Files enciphered with other values read back as other text.
constexpr int CRYPT_FOLD_WIDTH = 29;         // state is cut to this many bits
constexpr int CRYPT_POSITION_BOUND = 30011;  // position counter wraps here (15 bits)
constexpr uint32_t CRYPT_SEED = 1013;        // state and position after a reset

// Steps of a save that a test can make fail (FileState::save_fault).
// RENAME_REFUSED fails the rename for lack of permission, ATTRIBUTES the copying of
// owner, mode and attributes to the new file; KILLED ends the process (SIGKILL) part
// way through an in-place rewrite, KILLED_IN_BACKUP part way through the copy of its
// backup, KILLED_IN_REPLACE once a replacing save has written its new file.
enum class SaveFault { NONE, CREATE, WRITE, SYNC, CLOSE, RENAME, BACKUP, RENAME_REFUSED,
                       ATTRIBUTES, KILLED, KILLED_IN_BACKUP, KILLED_IN_REPLACE };

struct FileState {
    std::string lterm;          // $lterm: line end written; empty = LF
    bool ssave = true;          // $ssave: safe save
    bool newscreen = false;     // $newscreen
    bool crypt_active = false;  // the file being transferred is enciphered
    uint32_t crypt_state = 0;   // cipher state
    int crypt_position = 0;     // cipher position counter
    int32_t file_line_size = 0; // capacity of the line buffer (0: none)
    std::string open_error;     // why the last file_open_read failed; empty: no such file
    bool open_refused_stream = false;  // it failed on a FIFO or a device that can be read as a stream
    bool stopped_at_eof_mark = false;  // a control-Z ended the input before the end
    bool input_stopped = false; // an adopted input was stopped before its end
    FileIdentity opened;        // identity of the file last opened for reading
    bool read_crlf = false;     // every line end of the input last read was CR LF
                                //   (set when it is closed; false when it had none)
    bool write_crlf = false;    // a save of a buffer read with CR LF runs: with $lterm
                                //   empty, lines are written with CR LF
    int io_errno = 0;           // errno of the last failed read, write, sync or close
    SaveFault save_fault = SaveFault::NONE;  // test hook: this save step fails
    bool no_unnamed_files = false;  // test hook: saves act as on a filesystem without O_TMPFILE
};
extern FileState& file_state;  // in the editor record (top/editor_record.h)

// FILE_OK, or FILE_NOT_FOUND (no message) when the file cannot be opened as a
// regular file; file_state.open_error then says why, empty when it does not exist.
FileStatus file_open_read(const std::string& name);
// Opens a FIFO or a character device that is no terminal (what "<(command)" names)
// for reading as a stream: never blocking, wait asked before each read as for
// file_adopt_read. FILE_NOT_FOUND (open_error set) for anything else.
FileStatus file_open_stream(const std::string& name, bool (*wait)(int fd));
// Takes an open descriptor (standard input: a pipe, a file, a device) for
// file_get_line; file_close closes it. When wait is given it is asked before each
// read and may block until the input is readable; false stops the input there and
// sets file_state.input_stopped.
FileStatus file_adopt_read(int fd, bool (*wait)(int fd));
FileStatus file_open_write(const std::string& name, std::string_view mode);
// Takes an already opened descriptor (a safe-save temporary) for file_put_line.
FileStatus file_adopt_write(int fd);
// Writes what is buffered and fsyncs the open output ("Write I/O error").
FileStatus file_sync();
FileStatus file_close();
FileStatus file_put_line(const char* text, int32_t length);
// On FILE_OK `line` and `length` describe the line read (valid until the next call).
FileStatus file_get_line(const char*& line, int32_t& length);
bool file_exists(const std::string& name);
// Fills id from stat (symlinks followed); false when the file does not exist.
bool file_identity_of(const std::string& name, FileIdentity& id);
// Closes any open file and frees the line buffer (state reset).
void file_io_reset();

void crypt_text(char* text, int32_t length);
void crypt_reset();
// Readies the cipher for a transfer of the buffer's file (asking for its key when it
// has none yet); the cipher stays off for a buffer not in CRYPT mode.
int prepare_encryption(Buffer* buffer);
// Stores a typed key in its enciphered form (set-encryption-key and "-k").
std::string encipher_key(std::string_view typed);
int cmd_set_encryption_key(int f, int n);
