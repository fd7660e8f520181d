// The editor record, the short names the subsystems know their members by, and the
// reset to a fresh editor.
#include "core/bindings.h"
#include "core/editor.h"
#include "core/editor_record.h"
#include "display/screen.h"
#include "files/file_io.h"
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

void editor_reset_state() {
    // The owners let go of what they own: the screens their windows, the buffer list
    // its buffers, the kill ring its chunks, the file layer its open file.
    free_all_screens();
    free_all_buffers();
    kill_ring_reset();
    file_io_reset();
    editor = Editor{};
    bindings_reset();  // the default bindings are found by their names
}
