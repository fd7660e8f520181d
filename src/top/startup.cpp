// Start-up and shut-down: the first buffers and screen, the command-line options,
// the startup file, and the loop around the exit hook.
#include "services/editing/case_tables.h"
#include "commands/movement.h"
#include "services/core/command_core.h"
#include "top/editor.h"
#include "services/core/editor_buffers.h"
#include "commands/core/exit_commands.h"
#include "services/core/hooks.h"
#include "services/core/path_search.h"
#include "display/display.h"
#include "ground/message.h"
#include "display/screen.h"
#include "display/window.h"
#include "services/files/buffer_naming.h"
#include "services/files/file_io.h"
#include "services/files/recovery_files.h"
#include "commands/files/standard_input.h"
#include "services/macro/macro_state.h"
#include "top/macro/procedure_commands.h"
#include "services/macro/value.h"
#include "services/macro/variables.h"
#include "commands/search/search.h"
#include "text/buffer.h"
#include "text/kill_ring.h"

namespace {

constexpr std::string_view STARTUP_FILE = "ozmin.rc";
constexpr std::string_view ERROR_FILE = "error.cmd";
constexpr size_t STARTUP_NAME_MAX = FILE_NAME_MAX;
constexpr size_t SEARCH_TEXT_MAX = 128;

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Overwrites an option's value in the process's own argument memory, which is what
// /proc/PID/cmdline and ps show, so a key given on the command line is not left
// readable there for the whole session.
void hide_option_value(char* argument) {
    if (!argument || !argument[0] || !argument[1]) return;
    for (char* c = argument + 2; *c; ++c) *c = 'x';
}

// Any name of the same file counts ("./a", an absolute path, a symlinked directory).
bool file_already_named(const std::string& file_name) { return find_file_buffer(file_name) != nullptr; }

// The options that stay in force for the files after them.
struct FileOptions {
    bool view = false;
    bool crypt = false;
    std::string key;  // typed key, at most KEY_MAX characters
};

// A file argument becomes a buffer that is read when first made current.
Buffer* add_file_buffer(const std::string& file_name, const FileOptions& options) {
    if (file_name.size() > FILE_NAME_MAX) {
        write_message("[File name too long: %s]", file_name);
        return nullptr;
    }
    // The same file twice would give two buffers saving over each other.
    if (file_already_named(file_name)) return nullptr;
    std::string name = make_buffer_name(file_name);
    make_unique_buffer_name(name);
    Buffer* buffer = find_buffer(name, true, 0);
    if (!buffer) return nullptr;
    buffer->file_name = file_name;
    buffer->active = false;
    if (options.view) buffer->modes |= MD_VIEW;
    if (options.crypt) {
        buffer->modes |= MD_CRYPT;
        buffer->key = encipher_key(options.key);
    }
    return buffer;
}

// "-", or a pipe when no file is named: standard input read now into its buffer.
Buffer* add_standard_input_buffer(const FileOptions& options) {
    int modes = (options.view ? MD_VIEW : 0) | (options.crypt ? MD_CRYPT : 0);
    return read_standard_input(modes, options.crypt ? encipher_key(options.key) : std::string());
}

// A startup file that no argument names is not taken from the current directory;
// the one passed over there is named in passed_over, as "@" would name it.
int run_unnamed_startup_file(std::string_view name, std::string& passed_over) {
    std::string skipped, refused;
    std::string found = find_startup_on_path(name, skipped, &refused);
    if (!skipped.empty() && passed_over.empty())
        passed_over = skipped.rfind("./", 0) == 0 || skipped.rfind("../", 0) == 0 ? skipped : "./" + skipped;
    if (found.empty()) {
        // Passed over unread (a FIFO would block the start); say so.
        if (!refused.empty()) write_message("[Not a regular file: %s]", refused);
        return TRUE;
    }
    macro_state.startup_file = found;
    return run_macro_file(found);
}

// The option letters (in either case, a value may follow) and the long options; any
// other argument that starts with "-" is unknown.
bool known_option(std::string_view arg) {
    if (arg == "--bytes" || arg == "--utf8" || arg == "--help" || arg == "--version") return true;
    if (arg.size() < 2 || arg[1] == '-') return false;
    return std::string_view("cvegpikrs").find(lower_ascii(arg[1])) != std::string_view::npos;
}

// The hint for a first start: how to get help, open, save and quit. In restricted
// mode there is no opening, and "main" has no file to save to.
std::string_view first_hint() {
    return core_state.restricted ? "[Help: F1 or ESC ?   Quit: ^X^C]"
                                 : "[Help: F1 or ESC ?   Open: ^X^F   Save: ^X^S   Quit: ^X^C]";
}

}  // namespace

int run_startup_file(std::string name) {
    if (name.empty()) {
        name = STARTUP_FILE;
    } else {
        if (name.size() > STARTUP_NAME_MAX) name.resize(STARTUP_NAME_MAX);
        if (name.find('.') == std::string::npos) name += ".cmd";
    }
    std::string refused;
    std::string found = find_on_path(name, true, &refused);
    if (found.empty()) {
        // Passed over unread (a FIFO would block the start); say so.
        if (!refused.empty()) write_message("[Not a regular file: %s]", refused);
        return TRUE;
    }
    macro_state.startup_file = found;
    return run_macro_file(found);
}

void init_editor(const char* first_buffer_name) {
    kill_ring_reset();
    const CommandEntry* nop = find_command("nop");
    for (KeyBinding* hook : {&hook_state.cmdhook, &hook_state.readhook, &hook_state.writehook,
                             &hook_state.bufhook, &hook_state.exbhook, &hook_state.exithook})
        *hook = KeyBinding{0, BIND_COMMAND, nop, nullptr};
    hook_state.wraphook = KeyBinding{0, BIND_COMMAND, find_command("wrap-word"), nullptr};
    Buffer* main_buffer = find_buffer(first_buffer_name, true, 0);
    Buffer* buffers = find_buffer("[Buffers]", true, BF_INVISIBLE);
    find_buffer("[Screens]", true, BF_INVISIBLE);
    find_buffer("[Undos]", true, BF_INVISIBLE);
    if (!main_buffer || !buffers) {
        request_exit(1);
        return;
    }
    Screen* screen = make_screen("MAIN", main_buffer);
    if (!screen) {
        request_exit(1);
        return;
    }
    text_state.current_buffer = main_buffer;
    screen->active_window = screen->first_window;
    window_state.current_window = screen->first_window;
    text_state.current_view = screen->first_window;
}

void process_command_line(int argc, char** argv) {
    core_state.pause_pending = false;
    display_state.disphigh = false;
    file_state.lterm.clear();

    FileOptions options;
    bool run_error_file = false, startup_counted = false;
    bool goto_requested = false, search_requested = false;
    int goto_line = 1, goto_position = 1;
    std::string first_file_buffer;  // name of the first file's buffer
    bool file_named = false, standard_input_taken = false;
    bool options_ended = false;         // after "--" every argument is a file
    std::string unknown_options;        // named on the message line
    int unknown_count = 0;
    std::string startup_passed_over;    // a startup file of the current directory, not run

    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        if (arg == "--" && !options_ended) {
            options_ended = true;
        } else if (arg == "-") {
            file_named = true;
            // Read once: a second "-" would find it at its end.
            if (standard_input_taken) continue;
            standard_input_taken = true;
            Buffer* b = add_standard_input_buffer(options);
            if (b && first_file_buffer.empty()) first_file_buffer = b->name;
        } else if (options_ended) {
            // "-name", "+5" and "@name" are files here ("-" is still standard input).
            if (!arg.empty()) {
                file_named = true;
                Buffer* b = add_file_buffer(std::string(arg), options);
                if (b && first_file_buffer.empty()) first_file_buffer = b->name;
            }
        } else if (!arg.empty() && arg[0] == '-' && !known_option(arg)) {
            // Ignored as the option letters always were, but not without a word.
            unknown_options += unknown_options.empty() ? "" : " ";
            unknown_options += arg;
            ++unknown_count;
        } else if (!arg.empty() && arg[0] == '-') {
            std::string_view value = arg.size() > 2 ? arg.substr(2) : std::string_view{};
            switch (arg.size() > 1 ? lower_ascii(arg[1]) : '\0') {
            case 'c': options.view = false; break;
            case 'v': options.view = true; break;
            case 'e': run_error_file = true; break;
            case 'g':
                goto_requested = true;
                goto_line = to_number(value);
                break;
            case 'p':
                goto_requested = true;
                goto_position = to_number(value);
                break;
            case 'i': {
                std::string name(value.substr(0, VARIABLE_NAME_SIZE - 1));
                VariableRef ref = find_variable(name, SCOPE_GLOBAL);
                if (ref.kind == VariableKind::none) {
                    // The value is not consumed: it is taken as the next argument.
                    write_message("%%No such variable as '%s'", name);
                } else if (i + 1 >= argc || !argv[i + 1]) {
                    write_message("%%No value for '%s'", name);
                } else {
                    // Cut as every macro value is; the variable's own rules apply.
                    assign_variable(ref, value_cut(argv[++i]));
                }
                break;
            }
            case 'k':
                options.crypt = true;
                options.key = std::string(value.substr(0, KEY_MAX));
                hide_option_value(argv[i]);
                break;
            case 'r': core_state.restricted = true; break;
            case 's':
                search_requested = true;
                set_search_pattern(value.substr(0, SEARCH_TEXT_MAX));
                break;
            default: break;
            }
        } else if (!arg.empty() && arg[0] == '+') {
            goto_requested = true;
            goto_line = to_number(arg.substr(1));
        } else if (!arg.empty() && arg[0] == '@') {
            if (run_startup_file(std::string(arg.substr(1))) == TRUE) startup_counted = true;
        } else if (!arg.empty()) {
            file_named = true;
            Buffer* b = add_file_buffer(std::string(arg), options);
            if (b && first_file_buffer.empty()) first_file_buffer = b->name;
        }
    }
    if (!file_named && core_state.read_piped_input && standard_input_is_pipe()) {
        Buffer* b = add_standard_input_buffer(options);
        if (b) first_file_buffer = b->name;
    }

    if (run_error_file && run_unnamed_startup_file(ERROR_FILE, startup_passed_over) == TRUE) startup_counted = true;
    if (!startup_counted) run_unnamed_startup_file(STARTUP_FILE, startup_passed_over);

    bool drawn = false;  // the first update, which clears the screen, is over
    Buffer* main_buffer = find_buffer("main", false, 0);
    // A startup file may have deleted the first file's buffer: then "main" stays.
    Buffer* first = first_file_buffer.empty() ? nullptr : find_buffer(first_file_buffer, false, 0);
    if (first && (core_state.gflags & GF_READ_FIRST)) {
        switch_to_buffer(first);
        first->modes |= text_state.gmode;
        update_display(true);
        drawn = true;
        std::string last = message_state.lastmesg;
        write_message("%s", last);
        if (main_buffer && main_buffer != first) kill_buffer(main_buffer);
    } else {
        if (main_buffer) main_buffer->modes |= text_state.gmode;
        // Started without files: name what an ended session saved in the home directory.
        // Only the program itself looks (as for the hint): a test's home is not the user's.
        if (core_state.show_first_hint && !file_named && first_file_buffer.empty() && !message_state.message_present)
            recovery_home_notice();
        // The first update repaints the whole screen: keep a complaint about an option.
        if (message_state.message_present) {
            update_display(true);
            drawn = true;
            std::string last = message_state.lastmesg;
            write_message("%s", last);
        }
    }

    bool goto_or_search_failed = false;
    if (goto_requested && search_requested) {
        update_display(false);
        write_message("[Can not search and goto at the same time!]");
        goto_or_search_failed = true;
    } else if (goto_requested) {
        if (cmd_goto_line(TRUE, goto_line) != TRUE ||
            cmd_forward_character(TRUE, goto_position - 1) != TRUE) {
            update_display(false);
            write_message("[Bogus goto argument]");
            goto_or_search_failed = true;
        }
    } else if (search_requested) {
        if (cmd_hunt_forward(FALSE, 1) != TRUE) {
            update_display(false);
            goto_or_search_failed = true;
        }
    }

    // Said last, so that the first file's read message does not hide it. A startup
    // file left unrun outranks everything: the user may be missing its settings.
    bool hint = core_state.show_first_hint && !file_named && first_file_buffer.empty() &&
                macro_state.startup_file.empty() && !message_state.message_present;
    bool note = !startup_passed_over.empty() || (unknown_count > 0 && !goto_or_search_failed) || hint;
    if (note && !drawn) update_display(true);
    if (!startup_passed_over.empty()) {
        write_message("[Not run: %s in this directory; start with @%s to run it]", startup_passed_over,
                      startup_passed_over);
    } else if (unknown_count > 0 && !goto_or_search_failed) {
        write_message(unknown_count == 1 ? "[Unknown option ignored: %s]" : "[Unknown options ignored: %s]",
                      unknown_options);
    } else if (hint) {
        write_message("%s", first_hint());
    }
}

bool editor_start(int argc, char** argv) {
    core_state.exit_requested = false;
    // The character mode holds from the first update on; the last of the two
    // options wins over the locale's choice.
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        if (arg == "--") break;
        if (arg == "--bytes") text_state.utf8 = false;
        else if (arg == "--utf8") text_state.utf8 = true;
    }
    if (display_open() != TRUE) {
        if (!core_state.exit_requested) request_exit(1);
        return false;
    }
    init_editor("main");
    if (core_state.exit_requested) {
        display_close();
        return false;
    }
    init_case_tables();
    process_command_line(argc, argv);
    return true;
}

int editor_run() {
    while (true) {
        editor_loop();
        core_state.exit_requested = false;
        run_hook(hook_state.exithook);
        if (core_state.gflags & GF_EXIT) break;
        core_state.exit_requested = false;
    }
    return core_state.exit_value;
}

void editor_finish() { display_close(); }

int ozmin_main(int argc, char** argv, bool utf8_locale) {
    editor_reset_state();
    core_state.read_piped_input = true;
    core_state.show_first_hint = true;
    text_state.utf8 = utf8_locale;
    if (!editor_start(argc, argv)) return core_state.exit_value;
    int status = editor_run();
    editor_finish();
    return status;
}
