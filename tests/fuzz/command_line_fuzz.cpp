// Fuzz target: the command-line tokenizer and the expression evaluator.
//
// Input: lines of macro text. A line that starts with "set " runs as a command line
// (so that variables get values to read back); every other line is cut into tokens,
// each evaluated as a command's argument is, functions taking the tokens after them.
// Checked: no crash, the tokenizer always moves on, and no value passes its limit.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/macro/command_line.h"
#include "services/macro/macro_state.h"
#include "services/macro/tokenizer.h"
#include "services/macro/value.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_start_editor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_no_keys();
    macro_state = MacroState{};
    std::string_view text(reinterpret_cast<const char*>(data), size);
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string line(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);

        // The tokenizer alone: each token is at most TOKEN_SIZE - 1 bytes and each call
        // moves on.
        std::string token;
        for (size_t at = 0; at < line.size();) {
            size_t next = next_token(line, at, token, TOKEN_SIZE);
            if (next <= at || next > line.size() || token.size() >= TOKEN_SIZE) std::abort();
            at = next;
        }

        if (line.rfind("set ", 0) == 0) {
            run_macro_line(line);
            continue;
        }
        RunningLine running(line);
        std::string value;
        while (macro_state.cmdline_cursor < line.size()) {
            size_t at = macro_state.cmdline_cursor;
            next_argument(value, static_cast<int>(VALUE_MAX));
            if (value.size() > VALUE_MAX) std::abort();
            if (macro_state.cmdline_cursor <= at) std::abort();
        }
    }
    return 0;
}
