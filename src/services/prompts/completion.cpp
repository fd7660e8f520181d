// Completion of command, buffer and file names, and the list of candidates.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "services/core/bindings.h"
#include "services/core/command_core.h"
#include "services/core/editor_buffers.h"
#include "ground/utf8.h"
#include "display/window.h"
#include "services/files/directory_list.h"
#include "services/prompts/prompt.h"
#include "services/prompts/prompt_terminal.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

constexpr std::string_view COMPLETION_BUFFER = "[Completion list]";

bool has_prefix(std::string_view name, std::string_view prefix) {
    return name.size() >= prefix.size() && name.substr(0, prefix.size()) == prefix;
}

// Every candidate name of a kind, in enumeration order.
template <typename F> void for_each_name(NameKind kind, std::string_view reply, F fn) {
    switch (kind) {
    case NAME_COMMAND:
        for (int i = 0; i < command_count; ++i) fn(command_table[i].name);
        break;
    case NAME_BUFFER:
        for (Buffer* b = text_state.buffer_list; b; b = b->next) fn(std::string_view(b->name));
        break;
    case NAME_FILE:
        for (auto name = list_first_file(reply); name; name = list_next_file())
            fn(std::string_view(*name));
        break;
    }
}

void append_echoed(std::string& reply, std::string_view text) {
    reply += text;
    echo_input(text);
}

// The character of a name at byte n (a whole UTF-8 sequence in UTF-8 mode); empty
// at the end of the name.
std::string_view character_at(std::string_view name, size_t n) {
    if (n >= name.size()) return {};
    return name.substr(n, static_cast<size_t>(char_length_at(name, n, text_state.utf8)));
}

// Commands and buffers: extend one character at a time while every matching name
// agrees on it; the end of a name counts as a character of its own.
bool complete_listed_name(NameKind kind, std::string& reply, size_t limit) {
    bool added = false;
    while (reply.size() < limit) {
        size_t n = reply.size();
        bool matched = false, agree = true;
        std::string proposed;  // empty: the end of the name
        for_each_name(kind, reply, [&](std::string_view name) {
            if (!agree || !has_prefix(name, reply)) return;
            std::string_view here = character_at(name, n);
            if (!matched) {
                matched = true;
                proposed = here;
            } else if (here != proposed) {
                agree = false;
            }
        });
        if (!agree) return false;
        if (!matched) {
            if (!added) sound_bell();
            return false;
        }
        if (proposed.empty()) return true;
        if (reply.size() + proposed.size() > limit) return false;
        append_echoed(reply, proposed);
        prompt_flush();
        added = true;
    }
    return false;
}

bool complete_file_name(std::string& reply, size_t limit) {
    size_t n = reply.size();
    std::string candidate;
    size_t common = 0;
    int count = 0;
    bool ambiguous = false;
    for_each_name(NAME_FILE, reply, [&](std::string_view name) {
        if (ambiguous || !has_prefix(name, reply)) return;
        if (count++ == 0) {
            candidate = name;
            common = candidate.size();
            return;
        }
        int mine = n < candidate.size() ? static_cast<unsigned char>(candidate[n]) : -1;
        int theirs = n < name.size() ? static_cast<unsigned char>(name[n]) : -1;
        if (mine != theirs) {
            ambiguous = true;
            return;
        }
        size_t i = n + 1;
        while (i < common && i < name.size() && name[i] == candidate[i]) ++i;
        common = i;
    });
    if (ambiguous) return false;
    if (count == 0) {
        sound_bell();
        return false;
    }
    // Whole characters only: the common part may end inside one, and so may the limit.
    common = std::min(common, n + (limit > reply.size() ? limit - reply.size() : 0));
    if (common < candidate.size()) common = std::max(char_start(candidate, common, text_state.utf8), n);
    append_echoed(reply, std::string_view(candidate).substr(n, common - n));
    prompt_flush();
    // A unique directory keeps the prompt open for the rest of the path.
    return count == 1 && reply == candidate && reply.back() != '/';
}

}  // namespace

bool complete_name(NameKind kind, std::string& reply, int maximum) {
    if (reply.empty()) return false;
    size_t limit = maximum > 0 ? static_cast<size_t>(maximum) : 0;
    if (kind == NAME_FILE) return complete_file_name(reply, limit);
    return complete_listed_name(kind, reply, limit);
}

int list_completions(NameKind kind, std::string_view reply) {
    Buffer* list = find_buffer(COMPLETION_BUFFER, true, BF_INVISIBLE);
    if (!list || clear_buffer(list) != TRUE) {
        cmd_abort_command(FALSE, 1);
        prompt_flush();
        return ABORT;
    }
    std::vector<std::string> names;
    for_each_name(kind, reply, [&](std::string_view name) {
        if (has_prefix(name, reply)) names.emplace_back(name);
    });
    for (const std::string& name : names)
        if (append_line(list, name) != TRUE) return FALSE;
    return show_buffer(list);
}
