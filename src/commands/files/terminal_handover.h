// Giving the terminal to another program and taking it back.
#pragma once
#include <array>
#include <string_view>

#include "commands/files/child_process.h"

enum class HandoverKind {
    keyboard,  // the keyboard in the user's own modes, mouse reports off; the editor's
               // screen stays (commands whose output the editor captures)
    screen,    // the user's own screen as well, with its scrollback (programs the
               // user works with)
};

// From construction to take_back the terminal is the child's: the keyboard is in
// the modes the editor found at start-up and, for HandoverKind::screen, the
// alternate screen is left. take_back (or the destructor, on any way out) restores
// the editor's modes and screen, makes the editor's process group the terminal's
// foreground again if a child took it, and repaints everything (the destructor
// leaves the repaint to the next update).
struct TerminalHandover {
    explicit TerminalHandover(HandoverKind kind, bool cursor_on_message_line = false);
    ~TerminalHandover();
    TerminalHandover(const TerminalHandover&) = delete;
    TerminalHandover& operator=(const TerminalHandover&) = delete;
    // The standard descriptors of a child that works with the user: the editor's
    // own where they are terminals, otherwise /dev/tty.
    const std::array<int, 3>& standard() const { return tty_fds; }
    // After the child: "[End]" (or "[End: outcome]") on the terminal, then one key.
    void pause(std::string_view outcome);
    void take_back(bool repaint = true);

    HandoverKind kind;
    UniqueFd tty;              // /dev/tty when opened for a standard descriptor
    std::array<int, 3> tty_fds = {0, 1, 2};
    bool was_foreground = false;  // the editor's group had the terminal before
    bool given = true;         // the terminal is the child's (take_back not yet run)
};
