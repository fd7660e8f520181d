// Extended attributes carried from a file to the new file that replaces it. The ACL of
// a file lives in system.posix_acl_access, so it is carried like any other; the mode
// is set afterwards, which leaves the ACL's mask as the old file's group bits.
#include "services/files/file_attributes.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace {

bool no_attributes_here(int error) { return error == ENOTSUP || error == ENOSYS; }

// The names of a file's attributes; false on an error other than "not supported".
template <typename List> bool attribute_names(List list, std::vector<std::string>& names) {
    names.clear();
    std::vector<char> bytes;
    for (;;) {
        ssize_t size = list(nullptr, 0);
        if (size < 0) return no_attributes_here(errno);
        bytes.resize(static_cast<size_t>(size) + 1);
        ssize_t got = list(bytes.data(), bytes.size());
        if (got < 0 && errno == ERANGE) continue;  // grew meanwhile
        if (got < 0) return no_attributes_here(errno);
        for (size_t i = 0; i < static_cast<size_t>(got);) {
            std::string name(bytes.data() + i);
            i += name.size() + 1;
            if (!name.empty()) names.push_back(std::move(name));
        }
        return true;
    }
}

// One attribute's value; false (errno set) when it cannot be read.
template <typename Get> bool attribute_value(Get get, std::string& value) {
    for (;;) {
        ssize_t size = get(nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<size_t>(size));
        ssize_t got = get(value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return false;
        value.resize(static_cast<size_t>(got));
        return true;
    }
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

}  // namespace

bool carry_extended_attributes(const std::string& from, int to) {
    std::vector<std::string> wanted, present;
    const char* path = from.c_str();
    if (!attribute_names([&](char* list, size_t size) { return listxattr(path, list, size); }, wanted))
        return false;
    if (!attribute_names([&](char* list, size_t size) { return flistxattr(to, list, size); }, present))
        return false;
    std::string value, current;
    for (const std::string& name : wanted) {
        const char* n = name.c_str();
        if (!attribute_value([&](void* v, size_t size) { return getxattr(path, n, v, size); }, value)) {
            if (errno == ENODATA) continue;  // removed meanwhile
            return false;
        }
        if (attribute_value([&](void* v, size_t size) { return fgetxattr(to, n, v, size); }, current) &&
            current == value)
            continue;
        if (fsetxattr(to, n, value.data(), value.size(), 0) != 0) return false;
    }
    for (const std::string& name : present) {
        if (contains(wanted, name)) continue;
        if (fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return false;
    }
    return true;
}
