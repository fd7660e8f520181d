// Finding a command's row by name, and running a row: the one place rows are run.
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "services/core/bindings.h"
#include "services/core/command_core.h"
#include "ground/message.h"
#include "ground/status.h"

namespace {

// A name is resolved to its row by binary search, which relies on the ascending byte order of the
// command table. An alias leads back to its primary row by a second search, and a row's function
// runs only after its flag check.
constexpr size_t NAME_COMPARE_MAX = 128;

}  // namespace

const CommandEntry* find_command(std::string_view name) {
    // Only the first 128 bytes are compared.
    name = name.substr(0, std::min(name.size(), NAME_COMPARE_MAX));
    int low = 0, high = command_count - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        int order = name.compare(command_table[middle].name);
        if (order == 0) return &command_table[middle];
        if (order < 0) high = middle - 1;
        else low = middle + 1;
    }
    return nullptr;
}

const CommandEntry& command_primary(const CommandEntry& row) {
    if (row.alias_of.empty()) return row;
    const CommandEntry* first = find_command(row.alias_of);
    // An alias whose target is not found stands as its own primary row.
    return first ? *first : row;
}

int run_command(const CommandEntry& row, int f, int n) {
    // Checked first, so a restricted row is refused even when it has no function.
    if ((row.flags & CMD_RESTRICTED) && core_state.restricted) return refuse_restricted();
    if (!row.function) {
        write_message("[Command not available: %s]", command_primary(row).name);
        return FALSE;
    }
    return row.function(f, n);
}
