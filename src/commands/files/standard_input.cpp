// Standard input read into a buffer. Keys keep coming from the terminal: the driver
// opens /dev/tty when standard input is not a terminal.
#include "services/files/buffer_naming.h"
#include "services/files/file_read.h"
#include "services/files/input_wait.h"
#include "commands/files/standard_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "ground/message.h"
#include "commands/files/file_commands.h"
#include "text/buffer.h"

namespace {

constexpr std::string_view BUFFER_NAME = "stdin";

// Programs started later get the terminal as their standard input, as when the
// editor was started from one, and the writer of a pipe left unread is not kept
// waiting for a reader that is gone.
void standard_input_from_terminal() {
    int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::dup2(fd, STDIN_FILENO);
    ::close(fd);
}

}  // namespace

bool standard_input_is_pipe() {
    struct stat st{};
    return ::fstat(STDIN_FILENO, &st) == 0 && S_ISFIFO(st.st_mode);
}

Buffer* read_standard_input(int modes, const std::string& key) {
    if (::isatty(STDIN_FILENO)) {
        write_message("[Standard input is a terminal: not read]");
        return nullptr;
    }
    int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) {
        write_message("[Standard input is closed: not read]");
        return nullptr;
    }
    std::string name(BUFFER_NAME);
    make_unique_buffer_name(name);
    Buffer* buffer = find_buffer(name, true, 0);
    if (!buffer) {
        ::close(fd);
        return nullptr;
    }
    buffer->modes |= modes;
    buffer->key = key;
    write_message("[Reading standard input]");
    read_input_into_buffer(buffer, fd, wait_for_stream_input);
    standard_input_from_terminal();
    return buffer;
}
