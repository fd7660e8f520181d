// A fresh editor: every subsystem's state record back to its start values.
#include "commands/case_tables.h"
#include "commands/columns.h"
#include "commands/indentation.h"
#include "commands/movement.h"
#include "core/editor.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "display/message.h"
#include "display/window.h"
#include "extras/abbreviations.h"
#include "extras/tags_file.h"
#include "files/file_io.h"
#include "macro/command_line.h"
#include "prompts/prompt.h"
#include "search/search.h"
#include "text/buffer.h"

void editor_reset_state() {
    free_all_screens();
    free_all_buffers();
    kill_ring_reset();
    file_io_reset();
    core_state = CoreState{};
    text_state = TextState{};
    window_state = WindowState{};
    screen_state = ScreenState{};
    display_state = DisplayState{};
    message_state = MessageState{};
    prompt_state = PromptState{};
    macro_state = MacroState{};
    movement_state = MovementState{};
    word_state = WordState{};
    tab_state = TabState{};
    file_state = FileState{};
    search_reset();
    abbrev_init();
    tag_state = TagState{};  // closes the tags files
    TerminalDriver driver = terminal_state.terminal;
    terminal_state = TerminalState{};
    terminal_state.terminal = driver;
    text_state.abort_requested = [] {
        if (!keyboard_interrupted()) return false;
        cmd_abort_command(FALSE, 1);  // the bell and "[Aborted]"
        return true;
    };
    bindings_reset();
    init_case_tables();
}
