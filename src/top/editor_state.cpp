// The editor record, the short names the subsystems know their members by, and the
// reset to a fresh editor.
#include "services/editing/columns.h"
#include "services/core/bindings.h"
#include "services/core/command_core.h"
#include "top/editor.h"
#include "top/editor_record.h"
#include "services/core/hooks.h"
#include "display/mouse.h"
#include "display/screen.h"
#include "services/files/file_io.h"
#include "services/macro/macro_state.h"
#include "text/buffer.h"
#include "text/kill_ring.h"

Editor editor;

TextState& text_state = editor.text;
TerminalState& terminal_state = editor.terminal;
ScreenState& screen_state = editor.screen;
WindowState& window_state = editor.window;
DisplayState& display_state = editor.display;
MessageState& message_state = editor.message;
MouseState& mouse_state = editor.mouse;
CoreState& core_state = editor.core;
HookState& hook_state = editor.hooks;
PromptState& prompt_state = editor.prompt;
MacroState& macro_state = editor.macro;
FileState& file_state = editor.file;
DirectoryListState& directory_list_state = editor.directory_list;
CaseTables& case_tables = editor.case_tables;
WordState& word_state = editor.word;
MovementState& movement_state = editor.movement;
TabState& tab_state = editor.tabs;
SearchState& search_state = editor.search;
AbbrevState& abbrev_state = editor.abbrevs;
TagState& tag_state = editor.tags;

void editor_reset_state() {
    // The owners let go of what they own: the screens their windows, the buffer list
    // its buffers, the kill ring its chunks, the file layer its open file.
    free_all_screens();
    free_all_buffers();
    kill_ring_reset();
    file_io_reset();
    // Programs the scanner caches outside the record are known by the search's
    // generation, which only grows.
    uint64_t search_generation = search_state.generation;
    editor = Editor{};
    search_state.generation = search_generation;
    build_skip_tables();
    abbrev_init();
    bindings_reset();  // the default bindings are found by their names
}
