// The command core: start-up, the editor loop, key reading, keyboard macros and hooks.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/bindings.h"
#include "core/status.h"

struct Buffer;

constexpr int GF_READ_FIRST = 0x01;  // make the first named file's buffer current at start
constexpr int GF_NO_REPAINT = 0x02;  // display: suppress full repaints
constexpr int GF_EXIT = 0x04;        // set by request_exit; the exit hook may clear it

constexpr int CF_GOAL = 0x01;    // line movement kept the goal column
constexpr int CF_KILL = 0x02;    // the command killed text
constexpr int CF_SEARCH = 0x04;  // a repeatable search
constexpr int CF_YANK = 0x08;    // a yank

enum MacroMode { MACRO_STOP = 0, MACRO_PLAY = 1, MACRO_RECORD = 2 };

// The key get_key returns for a paste from the terminal (bracketed paste): its text
// is in core_state.paste_text. It is never looked up in the bindings.
constexpr int KEY_PASTE = 0x0800 | '(';
constexpr int MACRO_SLOTS = 4096;

struct CoreState {
    bool exit_requested = false;  // the loop returns exit_value at its next pass
    int exit_value = 0;           // process exit status
    int gflags = GF_READ_FIRST;   // $gflags
    bool restricted = false;      // "-r": file and shell commands refuse
    bool pause_pending = false;   // an error report is on screen; wait for a key
    int this_flag = 0;            // CF_ flags of the running command
    int last_flag = 0;            // CF_ flags of the previous command
    int pending_prefix = 0;       // KEY_META/KEY_CTLX left by a prefix command
    int pending_f = 1;            // argument flag carried across a prefix
    int pending_n = 0;            // argument carried across a prefix
    int universal_key = 0x155;    // ^U: starts a universal argument
    int macro_mode = MACRO_STOP;  // keyboard macro state
    std::array<short, MACRO_SLOTS> macro_keys{};  // recorded read_key values
    int macro_cursor = 0;         // next slot to play or record
    int macro_end = 0;            // slot after the last recorded value
    int macro_repeat = 0;         // remaining playback passes
    int pending_key = 0;          // key read by a pop-up and not used
    bool pending_key_waiting = false;  // pending_key holds a key
    int held_key = -1;            // typed while a macro played; read after playback (-1: none)
    int lastkey = 0;              // $lastkey: last value read_key returned
    std::string key_text;         // UTF-8 mode: the bytes of the character of several
                                  //   bytes whose lead byte get_key last returned (empty
                                  //   for any other key); readers of typed text use them
    std::string paste_text;       // the bytes of the paste get_key last returned as
                                  //   KEY_PASTE, line ends as they came
    int xpos = 0, ypos = 0;       // $xpos, $ypos: last mouse position
    int acount = 256;             // $acount: keys left until the next auto-save
    int asave = 256;              // $asave: keys between auto-saves
    int fillcol = 72;             // $fillcol
    std::string startup_file;     // name of the startup file found (empty: none)
    std::string pending_search;   // "-s" text kept for the search at start-up
    std::array<KeyBinding, BINDING_SLOTS> binding_table{};  // used rows, then a BIND_NONE row
    KeyBinding cmdhook, wraphook, readhook, writehook, bufhook, exbhook, exithook;
};
extern CoreState core_state;

// Resets every subsystem's state record to a fresh editor (no buffers, no windows).
void editor_reset_state();
// init_editor of start-up: kill ring, hooks, "main" and the list buffers, screen "MAIN".
void init_editor(const char* first_buffer_name);
// The whole program: start-up, loop, shut-down. Returns the exit status. The
// terminal driver must be installed first. utf8_locale: the locale's character set
// is UTF-8, so UTF-8 mode is on unless "--bytes" is given.
int ozmin_main(int argc, char** argv, bool utf8_locale = false);
// Start-up steps up to the command line (FALSE when initialisation failed).
// "--bytes" sets byte mode and "--utf8" UTF-8 mode, whatever the locale says.
bool editor_start(int argc, char** argv);
// The editor loop with the exit hook; returns the exit status.
int editor_run();
// Closes the display.
void editor_finish();
void process_command_line(int argc, char** argv);
int editor_loop();
int request_exit(int value);
int execute_key(int code, int f, int n);
// Inserts the text of the last paste at the dot: every byte literal, line ends (CR LF,
// CR or LF) as line breaks, in one insertion (one undo step).
int insert_paste();
int execute_binding(const KeyBinding& binding, int f, int n);
int run_hook(const KeyBinding& hook);
int read_key();
int get_key();
int get_command_key();
// Asked now and then by long counted work: TRUE when the abort key was typed (the
// caller then aborts). Another waiting key is read ahead and kept, not lost.
bool keyboard_interrupted();
// Counted loops ask keyboard_interrupted once per this many steps.
constexpr int INTERRUPT_STEPS = 1024;
// The bell: every beep the editor makes.
void sound_bell();
// The bell, "[Key illegal in VIEW mode]" and FALSE; whatever would change the current
// buffer guards with `if (in_view_mode()) return refuse_in_view_mode();`.
int refuse_in_view_mode();
// The bell, "[That command is RESTRICTED]" and FALSE; commands get it through the
// CMD_RESTRICTED flag of their row.
int refuse_restricted();
int run_startup_file(std::string name);
// The full name of a readable file, or empty when none is found.
std::string find_on_path(std::string_view name, bool search_home);

// The buffer operations with what the editor adds to the text model's part
// (editor_buffers.cpp): the hooks and the first read of switching, the "Discard
// changes" question of clearing and deleting, the bindings and hooks that name a
// deleted procedure buffer.
int clear_buffer(Buffer* buffer);
int switch_to_buffer(Buffer* buffer);
int kill_buffer(Buffer* buffer);
// Fills "[Buffers]" (buffer_list.cpp).
int make_buffer_list(bool all);

int cmd_select_buffer(int f, int n);
int cmd_next_buffer(int f, int n);
int cmd_pop_buffer(int f, int n);
int cmd_delete_buffer(int f, int n);
int cmd_name_buffer(int f, int n);
int cmd_list_buffers(int f, int n);
int cmd_unmark_buffer(int f, int n);

int cmd_abort_command(int f, int n);
int cmd_begin_macro(int f, int n);
int cmd_end_macro(int f, int n);
int cmd_execute_macro(int f, int n);
int cmd_exit_ozmin(int f, int n);
int cmd_quick_exit(int f, int n);
int cmd_meta_prefix(int f, int n);
int cmd_ctlx_prefix(int f, int n);
int cmd_universal_argument(int f, int n);
int cmd_nop(int f, int n);
