// Evaluating one token: literals, variables, functions, questions and buffer lines.
#include "services/macro/expression.h"

#include <algorithm>
#include <string>

#include "ground/keys.h"
#include "ground/utf8.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/macro/editor_variables.h"
#include "services/macro/functions.h"
#include "services/macro/macro_state.h"
#include "services/macro/value.h"
#include "services/prompts/prompt.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

// Counts the evaluations in progress; when the outermost one ends, a refusal for
// depth is over.
struct DepthGuard {
    DepthGuard() { ++macro_state.eval_depth; }
    ~DepthGuard() {
        if (--macro_state.eval_depth == 0) macro_state.eval_too_deep = false;
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

// "@": the rest is the prompt; the reply is read from the keyboard even while a
// command line runs.
std::optional<std::string> ask_question(std::string_view rest) {
    std::optional<std::string> prompt = evaluate_token(rest);
    if (!prompt) return std::nullopt;
    write_message("%s", *prompt);
    bool active = macro_state.cmdline_active;
    macro_state.cmdline_active = false;
    std::string reply;
    int status = read_string(reply, static_cast<int>(VALUE_MAX) + 1, KEY_CTRL | 'M');
    macro_state.cmdline_active = active;
    if (status == ABORT) return std::nullopt;
    return reply;
}

// "#": the rest names a buffer; gives the text from its position to the end of the
// line and moves the position to the next line, or "<END>" at the end. The current
// buffer's position is the current window's dot. Another buffer's position is its
// own saved one, also while a window shows it, and no window moves.
std::optional<std::string> read_buffer_line(std::string_view rest) {
    std::optional<std::string> name = evaluate_token(rest);
    if (!name) return std::nullopt;
    Buffer* b = find_buffer(*name, false, 0);
    if (!b) return std::nullopt;
    Window* cw = window_state.current_window;
    bool current = cw && cw->buffer == b && b == text_state.current_buffer;
    if (current) {
        b->dot_line = cw->dot_line;
        b->dot_offset = cw->dot_offset;
    }
    std::string value = "<END>";
    Line* line = b->dot_line;
    if (line && line != b->header_line) {
        int32_t offset = std::clamp<int32_t>(b->dot_offset, 0, line->used);
        value = std::string(line->view().substr(static_cast<size_t>(offset), VALUE_FIT_READ));
        fit_value(value);
        b->dot_line = line->next;
        b->dot_offset = 0;
    }
    if (current) {
        cw->dot_line = b->dot_line;
        cw->dot_offset = b->dot_offset;
        cw->flags |= WIN_MOVED;
    }
    return value;
}

std::optional<std::string> evaluate_kind(TokenKind kind, std::string_view token) {
    std::string_view rest = token.empty() ? token : token.substr(1);
    switch (kind) {
        case TokenKind::empty: return std::string();
        case TokenKind::question: return ask_question(rest);
        case TokenKind::buffer_line: return read_buffer_line(rest);
        case TokenKind::user_variable: return std::string(user_variable_value(rest));
        case TokenKind::editor_variable: return env_variable_value(rest);
        case TokenKind::function: return evaluate_function(rest);
        case TokenKind::directive:
        case TokenKind::label: return std::nullopt;
        case TokenKind::number:
        case TokenKind::literal: return std::string(token);
        case TokenKind::string: return std::string(rest);
    }
    return std::nullopt;
}

}  // namespace

TokenKind token_kind(std::string_view token) {
    if (token.empty()) return TokenKind::empty;
    switch (token.front()) {
        case '@': return TokenKind::question;
        case '#': return TokenKind::buffer_line;
        case '%': return TokenKind::user_variable;
        case '$': return TokenKind::editor_variable;
        case '&': return TokenKind::function;
        case '!': return TokenKind::directive;
        case '*': return TokenKind::label;
        case '"': return TokenKind::string;
        default: break;
    }
    return token.front() >= '0' && token.front() <= '9' ? TokenKind::number : TokenKind::literal;
}

std::optional<std::string> evaluate_token(std::string_view token) {
    if (macro_state.eval_too_deep) return std::nullopt;
    if (macro_state.eval_depth >= MAX_EVALUATION_DEPTH) {
        macro_state.eval_too_deep = true;
        write_message("%%Expression nested too deeply (more than %d levels)", MAX_EVALUATION_DEPTH);
        // Stored as a report shows it: "%%" stands for the message's "%".
        macro_state.line_failure =
            "%%Expression nested too deeply (more than " + std::to_string(MAX_EVALUATION_DEPTH) + " levels)";
        return std::nullopt;
    }
    DepthGuard depth;
    std::optional<std::string> value = evaluate_kind(token_kind(token), token);
    // Everything around a refusal for depth fails too, so the command gets no
    // argument instead of a half-computed one.
    if (macro_state.eval_too_deep) return std::nullopt;
    if (value) fit_value(*value);
    return value;
}

void fit_value(std::string& text, size_t limit) {
    if (text.size() <= limit) return;
    text.resize(char_start(text, limit, text_state.utf8));
    macro_state.value_cut = true;
}
