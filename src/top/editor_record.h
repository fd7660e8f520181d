// The editor record: the state of every subsystem, one member per owner, declared
// floor by floor from the text model up. Each subsystem reaches its member by its own
// short name (text_state, window_state, ...), a reference the top floor binds (in
// top/editor_state.cpp), so code below the top never names the record. A reset
// releases what the owners own and then assigns a fresh record (editor_reset_state).
//
// Outside the record, because they outlive a reset: the installed terminal driver
// (terminal_driver), the line pool's chunks, and the wiring between floors
// (display_services, text_services, macro_services: const records, core/wiring.cpp).
#pragma once
#include "services/editing/case_tables.h"
#include "services/editing/columns.h"
#include "commands/indentation.h"
#include "commands/movement.h"
#include "services/core/command_core.h"
#include "services/core/hooks.h"
#include "display/display.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "display/mouse.h"
#include "display/screen.h"
#include "display/window.h"
#include "commands/extras/abbreviations.h"
#include "commands/extras/tags_file.h"
#include "services/files/directory_list.h"
#include "services/files/file_io.h"
#include "services/macro/macro_state.h"
#include "services/prompts/prompt.h"
#include "commands/search/search.h"
#include "text/buffer.h"

struct Editor {
    TextState text;                     // buffers, the current buffer and view, kill ring, undo
    TerminalState terminal;             // what the terminal offers, mouse-motion and ESC settings
    ScreenState screen;                 // the screens, the shown one first
    WindowState window;                 // the current and the saved window
    DisplayState display;               // screen images, cursor, display settings
    MessageState message;               // the message line
    MouseState mouse;                   // the last mouse position
    CoreState core;                     // dispatcher, keyboard macro, bindings, exit request
    HookState hooks;                    // the bindings run at the editor's events
    PromptState prompt;                 // the keys that steer prompts
    MacroState macro;                   // command lines, user variables, macro settings
    FileState file;                     // file transfer, cipher, save settings
    DirectoryListState directory_list;  // the listing in progress
    CaseTables case_tables;             // the letters and their cases
    WordState word;                     // word characters, the fill column
    MovementState movement;             // goal column, paging overlap, paragraph leads
    TabState tabs;                      // soft tabs
    SearchState search;                 // patterns, the last match, the replacement
    AbbrevState abbrevs;                // the abbreviation list and its settings
    TagState tags;                      // the tags files open and the way back from tags
};
extern Editor editor;
