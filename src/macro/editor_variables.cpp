// The editor-variable table.
#include "macro/editor_variables.h"

#include <algorithm>
#include <array>

#include "macro/macro_state.h"
#include "macro/value.h"

namespace {

// Looks up editor variables in one sorted constant table whose rows hold functions, not values, so
// a read fetches the state as it is at the time of the call. To assign, a caller first gets a row
// index from find_editor_variable and passes it to assign_editor_variable; env_variable_value does
// lookup and read in one step. The writable rows all store into macro_state.
struct EditorVariable {
    std::string_view name;                   // without the "$"
    std::string (*read)();                   // the value
    int (*write)(std::string_view text);     // nullptr: read-only
};

constexpr std::array<EditorVariable, 7> editor_variables{{
    {"language", [] { return std::string("english"); }, nullptr},
    {"progname", [] { return std::string("OzminWrite"); }, nullptr},
    {"ram", [] { return std::string("0"); }, nullptr},
    {"rval", [] { return macro_state.rval; },
     [](std::string_view text) {
         macro_state.rval = value_cut(text);
         return TRUE;
     }},
    {"seed", [] { return number_text(macro_state.seed); },
     [](std::string_view text) {
         // The magnitude, computed in unsigned arithmetic: -2147483648 stays as it is
         // and random_number takes its magnitude again.
         int32_t n = to_number(text);
         macro_state.seed = n < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(n)) : n;
         return TRUE;
     }},
    // Only TRUE reads as TRUE: a command that aborted did not succeed.
    {"status", [] { return std::string(truth_text(macro_state.status == TRUE)); },
     [](std::string_view text) {
         // Stores TRUE or FALSE only; ABORT cannot be set through this variable.
         macro_state.status = to_truth(text) ? TRUE : FALSE;
         return TRUE;
     }},
    {"version", [] { return std::string("4.00"); }, nullptr},
}};

// The comparison is strict, so a duplicate name stops the build just as a misplaced row does.
constexpr bool sorted_by_name() {
    for (size_t i = 1; i < editor_variables.size(); ++i)
        if (!(editor_variables[i - 1].name < editor_variables[i].name)) return false;
    return true;
}
static_assert(sorted_by_name(), "editor variables are looked up by bisection");

}  // namespace

int find_editor_variable(std::string_view name) {
    auto it = std::lower_bound(editor_variables.begin(), editor_variables.end(), name,
                               [](const EditorVariable& v, std::string_view n) { return v.name < n; });
    // The bisection gives the first name not less than the wanted one, which may be another name
    // or the end: "seen" lands on "status" and answers -1, "zoo" runs past the last row and must
    // not be dereferenced.
    if (it == editor_variables.end() || it->name != name) return -1;
    return static_cast<int>(it - editor_variables.begin());
}

std::string env_variable_value(std::string_view name) {
    int index = find_editor_variable(name);
    return index < 0 ? std::string(ERROR_TEXT) : editor_variables[index].read();
}

int assign_editor_variable(int index, std::string_view text) {
    // The -1 of a failed lookup ends here: nothing is stored, yet the answer is TRUE, as for a
    // read-only row.
    if (index < 0 || index >= static_cast<int>(editor_variables.size())) return TRUE;
    const EditorVariable& v = editor_variables[index];
    return v.write ? v.write(text) : TRUE;
}
