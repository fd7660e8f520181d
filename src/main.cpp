// ozmin: a full-screen text editor for Linux terminals.
#include <cstdio>
#include <cstring>

#include "core/editor.h"
#include "display/drivers/posix_terminal.h"

namespace {
constexpr const char* usage_text =
    "Usage: ozmin [OPTION]... [FILE]...\n"
    "Edit FILEs in the terminal. With FILE \"-\", or with no FILE and a pipe as\n"
    "standard input, edit what standard input holds.\n"
    "\n"
    "  -c          later files are not in VIEW mode (the default)\n"
    "  -v          later files are opened in VIEW mode\n"
    "  -e          run the startup file error.cmd in place of ozmin.rc\n"
    "  -gN, +N     go to line N after start-up\n"
    "  -pN         go to character position N of that line\n"
    "  -iNAME VAL  set the variable NAME to VAL\n"
    "  -kKEY       later files are in CRYPT mode with KEY (obfuscation only)\n"
    "  -r          restricted mode: no file or shell commands\n"
    "  -sTEXT      search forward for TEXT after start-up\n"
    "  @FILE       run FILE as the startup file (\".cmd\" added without a \".\")\n"
    "  -           read standard input into the buffer \"stdin\"\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Option letters may be given in either case. The startup file ozmin.rc is\n"
    "looked for in HOME, the current directory and PATH. See ozmin(1).\n";
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage_text, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("ozmin " OZMIN_VERSION);
            return 0;
        }
    }
    if (!posix_terminal_install()) return 1;
    return ozmin_main(argc, argv);
}
