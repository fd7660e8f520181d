// The command core: the dispatcher's state (command flags, prefixes and arguments,
// the keyboard macro, the exit request), running keys and bindings, the bell and the
// two standing refusals. Running a binding may run any command, so the dispatcher is
// defined at the top, with the editor loop (top/editor_loop.cpp); the floors below
// reach it through this header.
#pragma once
#include <array>
#include <bitset>
#include <deque>
#include <string>

#include "services/core/bindings.h"
#include "ground/status.h"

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
    // Values read_key gives before the terminal's: first the handed_back ones (read
    // and left by a pop-up or a key reader; not recorded again), then keys typed
    // ahead during long work or pushed back to be read as typed (recorded when read,
    // and while a macro plays, read after its end).
    std::deque<int> key_queue;
    size_t handed_back = 0;        // how many values at the front were handed back
    int type_ahead_event = 0;      // values still to come of an event typed ahead
    int type_ahead_flags = -1;     // that event's flags (-1: not read yet)
    bool type_ahead_paste = false; // the keys typed ahead are inside a paste
    int lastkey = 0;              // $lastkey: last value read_key returned
    std::string key_text;         // UTF-8 mode: the bytes of the character of several
                                  //   bytes whose lead byte get_key last returned (empty
                                  //   for any other key); readers of typed text use them
    std::string paste_text;       // the bytes of the paste get_key last returned as
                                  //   KEY_PASTE, line ends as they came
    int acount = 256;             // $acount: keys left until the next auto-save
    int asave = 256;              // $asave: keys between auto-saves
    bool read_piped_input = false;  // start-up reads a piped standard input when no file
                                    // is named (the program sets it, tests do not)
    bool show_first_hint = false;   // start-up with no file and no startup file shows how
                                    // to get help, open, save and quit, and names recovery
                                    // files in the home directory (the program sets it)
    std::array<KeyBinding, BINDING_SLOTS> binding_table{};  // used rows, then a BIND_NONE row
    std::bitset<0x10000> bound_codes{};  // codes with a row: an unbound key (every typed
                                         //   character) is answered without a walk
};
extern CoreState& core_state;  // in the editor record (top/editor_record.h)

// Runs a key as the editor loop does: its binding, or a typed character.
int execute_key(int code, int f, int n);
int execute_binding(const KeyBinding& binding, int f, int n);

// The bell: every beep the editor makes.
void sound_bell();
// The bell, "[Key illegal in VIEW mode]" and FALSE; whatever would change the current
// buffer guards with `if (in_view_mode()) return refuse_in_view_mode();`.
int refuse_in_view_mode();
// The bell, "[That command is RESTRICTED]" and FALSE; commands get it through the
// CMD_RESTRICTED flag of their row.
int refuse_restricted();

// The commands of the dispatcher itself (dispatcher_commands.cpp) and of keyboard
// macros (keyboard_macro.cpp).
int cmd_abort_command(int f, int n);
int cmd_meta_prefix(int f, int n);
int cmd_ctlx_prefix(int f, int n);
int cmd_universal_argument(int f, int n);
int cmd_nop(int f, int n);
int cmd_begin_macro(int f, int n);
int cmd_end_macro(int f, int n);
int cmd_execute_macro(int f, int n);
