// Names of buffers, commands and files, with defaults, completion and the "~" and
// "$" expansions of file names.
#include <pwd.h>

#include <cstdlib>
#include <string>

#include "services/core/bindings.h"
#include "services/core/command_core.h"
#include "services/core/key_input.h"
#include "ground/keys.h"
#include "ground/utf8.h"
#include "display/display.h"
#include "ground/message.h"
#include "services/macro/command_line.h"
#include "services/prompts/prompt.h"
#include "services/prompts/prompt_terminal.h"
#include "text/buffer.h"

namespace {

void show_name_prompt(std::optional<std::string_view> prompt,
                      std::optional<std::string_view> default_text, NameKind kind,
                      std::string_view reply) {
    if (!prompt) return;
    if (kind == NAME_COMMAND) {
        write_message("%s%s", *prompt, reply);
        return;
    }
    // Some callers' prompts carry their own ": " ("Write file: "); the frame below
    // adds it, so it is taken off first rather than shown twice.
    std::string_view text = *prompt;
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (!text.empty() && text.back() == ':') text.remove_suffix(1);
    if (default_text)
        write_message("%s[%s]: %s", text, *default_text, reply);
    else
        write_message("%s: %s", text, reply);
}

// Takes the last character off the reply and its echo off the message line. A
// character of several bytes (UTF-8 mode) may take none, one or two cells, so the
// reply is echoed again from its first column (reply_column) instead.
void erase_last(std::string& reply, int reply_column) {
    std::string_view last = last_character(reply);
    reply.resize(reply.size() - last.size());
    if (last.size() == 1) {
        echo_input("\b \b");
    } else if (message_state.disinp) {
        message_erase_from(reply_column);
        echo_input(reply);
    }
}

// Types text at the end of the reply as far as the maximum allows, never a part of
// a character.
void type_text(std::string& reply, std::string_view text, size_t maximum) {
    size_t end = 0;
    while (end < text.size()) {
        size_t next = char_next(text, end, text_state.utf8);
        if (reply.size() + next > maximum) break;
        end = next;
    }
    reply += text.substr(0, end);
    echo_input(text.substr(0, end));
}

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

// Where "~" followed by user (possibly empty) leads, or none when it cannot expand:
// "~/" is HOME; "~name/" is that user's home directory, or, for a name that is no
// user, the directory of that name beside HOME.
std::optional<std::string> home_target(const std::string& user) {
    std::optional<std::string> home = environment("HOME");
    if (user.empty()) return home;
    if (const passwd* pw = getpwnam(user.c_str()); pw && pw->pw_dir && *pw->pw_dir)
        return std::string(pw->pw_dir);
    if (!home) return std::nullopt;
    std::string base = *home;
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    size_t slash = base.rfind('/');
    base.resize(slash == std::string::npos ? 0 : slash + 1);
    return base + user;
}

// Replaces the whole reply with target and a trailing "/".
void replace_reply(std::string& reply, std::string_view target, size_t maximum, int reply_column) {
    while (!reply.empty()) erase_last(reply, reply_column);
    type_text(reply, target, maximum);
    if (reply.empty() || reply.back() != '/') type_text(reply, "/", maximum);
}

// The "/" that ends "~", "~name", or "$NAME" at the start of a file name expands it;
// true when it did (the "/" is then used up).
bool expand_file_name(std::string& reply, size_t maximum, int reply_column) {
    if (reply.empty() || reply.find('/') != std::string::npos) return false;
    if (reply[0] == '~') {
        std::optional<std::string> target = home_target(reply.substr(1));
        if (!target) return false;
        replace_reply(reply, *target, maximum, reply_column);
        return true;
    }
    if (reply[0] == '$' && reply.size() > 1) {
        const char* value = std::getenv(reply.substr(1).c_str());
        replace_reply(reply, value ? value : "", maximum, reply_column);
        return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> prompt_name(std::optional<std::string_view> prompt,
                                       std::optional<std::string_view> default_text,
                                       NameKind kind, int maximum, CompletionAnswer answer) {
    size_t limit = maximum > 0 ? static_cast<size_t>(maximum) : 0;
    if (macro_state.cmdline_active) {
        std::string reply;
        if (next_argument(reply, maximum) != TRUE) return std::nullopt;
        return reply;
    }
    std::string reply;
    show_name_prompt(prompt, default_text, kind, "");
    int reply_column = message_state.column;  // where the echo of the reply starts
    for (;;) {
        int key = get_key();
        std::string typed = core_state.key_text;  // a character of several bytes
        if (key == KEY_PASTE) {
            // A pasted name: its first line, without control characters.
            std::string name;
            for (char ch : core_state.paste_text) {
                if (ch == '\r' || ch == '\n') break;
                if (static_cast<unsigned char>(ch) >= 32 && ch != 127) name += ch;
            }
            type_text(reply, name, limit);
            prompt_flush();
            continue;
        }
        int c = key_to_char(key);
        if (key & (KEY_MOUSE | KEY_SPEC)) continue;
        if (c == 10 || c == 13) {
            if (default_text && reply.empty()) return std::string(*default_text);
            return reply;
        }
        if (key == prompt_state.abort_key) {
            cmd_abort_command(FALSE, 1);
            prompt_flush();
            return std::nullopt;
        }
        if (c == 127 || c == 8) {
            if (!reply.empty()) erase_last(reply, reply_column);
            prompt_flush();
            continue;
        }
        if (c == 21) {
            while (!reply.empty()) erase_last(reply, reply_column);
            prompt_flush();
            continue;
        }
        if (c == ' ' || c == '\t' || key == prompt_state.sterm) {
            bool complete = complete_name(kind, reply, maximum);
            prompt_flush();
            if (complete && answer == CompletionAnswer::at_once) return reply;
            if (complete) continue;
            c = '?';
        }
        if ((c & 0xFF) == '/' && kind == NAME_FILE && expand_file_name(reply, limit, reply_column)) {
            prompt_flush();
            continue;
        }
        if (c == '?') {
            list_completions(kind, reply);
            update_display(true);
            show_name_prompt(prompt, default_text, kind, reply);
            continue;
        }
        if (typed.size() > 1) {
            type_text(reply, typed, limit);
            prompt_flush();
        } else if (reply.size() < limit && c > 32) {
            char byte = static_cast<char>(c & 0xFF);
            reply += byte;
            echo_input(std::string_view(&byte, 1));
            prompt_flush();
        }
    }
}

const CommandEntry* prompt_command(std::string_view prompt) {
    std::optional<std::string> name = prompt_name(prompt, std::nullopt, NAME_COMMAND, 128);
    if (!name) return nullptr;
    return find_command(*name);
}

Buffer* prompt_buffer(std::string_view prompt, std::string_view default_name, bool create) {
    std::optional<std::string_view> default_text;
    if (!default_name.empty()) default_text = default_name;
    std::optional<std::string> name = prompt_name(prompt, default_text, NAME_BUFFER, 128);
    // An empty answer names no buffer; creating one without a name would be wrong.
    if (!name || name->empty()) return nullptr;
    return find_buffer(*name, create, 0);
}

std::optional<std::string> prompt_file_name(std::string_view prompt, CompletionAnswer answer) {
    std::optional<std::string_view> default_text;
    Buffer* current = text_state.current_buffer;
    if (current && !current->file_name.empty()) default_text = current->file_name;
    return prompt_name(prompt, default_text, NAME_FILE, static_cast<int>(FILE_NAME_MAX) + 1, answer);
}
