// A fresh editor: every subsystem's state record back to its start values.
#include "commands/case_tables.h"
#include "commands/columns.h"
#include "commands/movement.h"
#include "core/command_core.h"
#include "core/editor.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "display/message.h"
#include "display/window.h"
#include "files/file_io.h"
#include "macro/command_line.h"
#include "prompts/prompt.h"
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
    file_state = FileState{};
    TerminalDriver driver = terminal_state.terminal;
    terminal_state = TerminalState{};
    terminal_state.terminal = driver;
    bindings_reset();
    init_case_tables();
}
