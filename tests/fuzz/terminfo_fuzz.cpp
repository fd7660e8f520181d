// Fuzz target: the reader of compiled terminfo entries, on whatever a file in the
// terminfo directories may hold.
//
// Input: the bytes of an entry. Checked (with the sanitizers): nothing is read
// outside the bytes, and an entry that is not found names no capability.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "display/drivers/terminfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A buffer of exactly the input's size, so a read past it is caught.
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size ? size : 1]);
    if (size) std::memcpy(bytes.get(), data, size);
    TerminfoEntry e = terminfo_parse(bytes.get(), size);
    if (!e.found && (e.cursor_addressing || e.cursor_visibility || e.alternate_screen || e.mouse || e.title ||
                     e.bracketed_paste))
        std::abort();
    TerminfoEntry again = terminfo_parse(bytes.get(), size);
    if (again.found != e.found || again.mouse != e.mouse || again.bracketed_paste != e.bracketed_paste)
        std::abort();
    return 0;
}
