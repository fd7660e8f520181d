// ozmin: a full-screen text editor for Linux terminals.
#include <cstdio>
#include <cstring>

#include "core/editor.h"
#include "display/drivers/posix_terminal.h"
#include "files/emergency_save.h"

namespace {
// Answers --help and --version directly; otherwise it installs the terminal, readies the emergency
// save and hands the unchanged arguments to ozmin_main, whose result becomes the exit status. The
// other options listed in this text are not interpreted here.
constexpr const char* usage_text =
    "usage: ozmin [options] [file ...]\n"
    "  -c          later files are not in VIEW mode (the default)\n"
    "  -v          later files are opened in VIEW mode\n"
    "  -e          run the startup file error.cmd after the arguments\n"
    "  -gN, +N     go to line N after start-up\n"
    "  -pN         go to character position N of that line\n"
    "  -iNAME VAL  set the variable NAME to VAL\n"
    "  -kKEY       later files are in CRYPT mode with KEY (a light obfuscation,\n"
    "              not protection)\n"
    "  -r          restricted mode: no file or shell commands\n"
    "  -sTEXT      search forward for TEXT after start-up\n"
    "  @FILE       run FILE as a startup file (\".cmd\" added when it has no \".\")\n"
    "  Option letters may be given in either case. Without @FILE the startup file\n"
    "  ozmin.rc is looked for in HOME, the current directory and PATH.\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n";
}

int main(int argc, char** argv) {
    // All arguments are scanned before the terminal is set up, so "ozmin notes.txt --help" prints
    // the usage and opens nothing. The first of the two options found wins, and the match is
    // case-sensitive, unlike the option letters.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage_text, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("ozmin 4.00");
            return 0;
        }
    }
    if (!posix_terminal_install()) return 1;
    // A signal that ends the editor first writes the changed buffers to recovery files.
    emergency_save_prepare();
    // Comes after the preparation, so the hook is never in place for a save that is not yet
    // prepared.
    posix_terminal_set_exit_hook(emergency_save);
    return ozmin_main(argc, argv);
}
