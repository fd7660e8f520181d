// A temporary file that only its descriptor keeps.
#include "commands/files/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "services/files/temp_name.h"

TempFile::TempFile() {
    errno = 0;
    std::string name = make_temp_name();
    if (name.empty()) {
        error = errno ? errno : EIO;
        return;
    }
    // The file is ours (mkstemp, mode 0600); a link put in its place is not followed.
    fd.reset(::open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY));
    if (!fd) error = errno;
    ::unlink(name.c_str());
}
