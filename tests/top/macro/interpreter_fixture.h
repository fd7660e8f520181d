// Filling buffers with macro text and running them, in tests on a fresh editor.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "services/core/bindings.h"
#include "ground/message.h"
#include "top/macro/interpreter.h"
#include "support/editor_fixture.h"
#include "text/buffer.h"
#include "text/line.h"

// The buffer holding the lines of `text` (each ended by "\n"), made or emptied.
inline Buffer* macro_buffer(const std::string& name, std::string_view text, int flags = BF_INVISIBLE) {
    Buffer* b = find_buffer(name, true, flags);
    buffer_discard_text(b);
    while (!text.empty()) {
        size_t nl = text.find('\n');
        EXPECT_EQ(append_line(b, text.substr(0, nl)), TRUE);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    }
    return b;
}

// Runs `text` as the buffer "macro"; the message line starts empty.
inline int run_macro_text(std::string_view text) {
    force_erase_message();
    return execute_procedure_buffer(macro_buffer("macro", text));
}

// Some behaviours need the set command, which is built elsewhere.
