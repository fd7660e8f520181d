// Evaluating command-line text in macro tests.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "services/macro/command_line.h"
#include "services/macro/value.h"

// The value of the first argument of a command line, as a command asking for it
// would get it; none when the argument fails.
inline std::optional<std::string> macro_value_of(std::string_view line) {
    RunningLine running(line);
    std::string value;
    if (next_argument(value, static_cast<int>(VALUE_MAX)) != TRUE) return std::nullopt;
    return value;
}

// The values of every argument a line gives, up to its end.
inline std::string macro_values_of(std::string_view line, int count) {
    RunningLine running(line);
    std::string all, value;
    for (int i = 0; i < count; ++i) {
        if (i) all += '|';
        all += next_argument(value, static_cast<int>(VALUE_MAX)) == TRUE ? value : "<none>";
    }
    return all;
}
