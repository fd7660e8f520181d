// Where a failed OZMIN_ASSERT goes: a stop in a debug build, a message in a release one.
#include "ground/assertion.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "ground/message.h"

namespace {

// "line_edit.cpp" rather than the whole build path: file names are unique in the tree.
std::string_view source_name(std::string_view file) {
    size_t slash = file.rfind('/');
    return slash == std::string_view::npos ? file : file.substr(slash + 1);
}

}  // namespace

bool assertion_failed(const char* file, int line, const char* condition) {
#ifdef NDEBUG
    (void)condition;
    write_message("%%Internal error at %s:%d", source_name(file), line);
#else
    std::fprintf(stderr, "ozmin: %.*s:%d: assertion failed: %s\n",
                 static_cast<int>(source_name(file).size()), source_name(file).data(), line, condition);
    std::abort();
#endif
    return false;
}
