// The built-in functions ("&" names): a sorted table of 50 rows, each with the number
// of arguments it takes from the tokens that follow it.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

using FunctionArgs = std::array<std::string, 3>;

struct FunctionEntry {
    std::string_view name;                        // without the "&"
    int arg_count;                                // 0 to 3
    std::string (*compute)(const FunctionArgs&);  // the result (cut to 127 afterwards)
};

constexpr int FUNCTION_COUNT = 50;
// In byte order of the names; their first three letters are distinct, and a call is
// found by those three letters alone.
extern const std::array<FunctionEntry, FUNCTION_COUNT> function_table;

// Lower-cases the name, finds it, takes its arguments and gives its value;
// "ERROR" for an unknown name (with a message) or a failing argument.
std::string evaluate_function(std::string_view name);
// The next number of the minimal-standard generator (Park and Miller, by Schrage's
// method) from macro_state.seed, which it updates.
int32_t random_number();
// In place, through the case tables.
void upper_text(std::string& text);
void lower_text(std::string& text);

int cmd_describe_functions(int f, int n);
