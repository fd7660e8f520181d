// ozmin: a full-screen text editor for Linux terminals.
#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

#include "top/editor.h"
#include "display/drivers/posix_terminal.h"
#include "commands/files/emergency_save.h"

namespace {
// Printed with fputs, so a percent sign would come out as it stands and the final line break has
// to be part of the text. The options themselves are parsed in editor_start and
// process_command_line; a change there needs one here.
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
    "  -r          restricted mode: no file or shell commands, no macro files\n"
    "  -sTEXT      search forward for TEXT after start-up\n"
    "  @FILE       run FILE as the startup file (\".cmd\" added without a \".\")\n"
    "  -           read standard input into the buffer \"stdin\"\n"
    "  --bytes     byte mode: every byte is a character, 0xA0-0xFF shown as\n"
    "              ISO 8859-1 (the default unless the locale's set is UTF-8)\n"
    "  --utf8      UTF-8 mode: a UTF-8 sequence is one character (the default when\n"
    "              the locale's character set is UTF-8)\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "  --          end the options: every later argument is a FILE\n"
    "\n"
    "Option letters may be given in either case; unknown options are ignored and\n"
    "named. The startup file ozmin.rc is looked for in HOME, then PATH, then the\n"
    "data directories, where the help file and the settings example are; one\n"
    "found through the current directory is not run (run it with @./ozmin.rc).\n"
    "See ozmin(1).\n";

// The character set of the user's locale is UTF-8. Only asked here: the editor
// itself runs in the "C" locale, so nothing else depends on the environment.
bool locale_is_utf8() {
    // Copied at once, because a later setlocale call may overwrite the string the returned pointer
    // refers to.
    std::string previous = std::setlocale(LC_CTYPE, nullptr);
    bool utf8 = false;
    // Null when the environment names a locale that is not installed; the answer then stays false,
    // which means byte mode.
    if (std::setlocale(LC_CTYPE, "")) {
        std::string codeset = nl_langinfo(CODESET);
        std::string folded;
        // Spellings differ between systems: "UTF-8" and "utf8" both fold to "utf8", while
        // "ISO-8859-1" becomes "iso88591". The cast matters because tolower is undefined for
        // negative char values.
        for (char c : codeset)
            if (c != '-' && c != '_') folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        utf8 = folded == "utf8";
    }
    std::setlocale(LC_CTYPE, previous.c_str());
    return utf8;
}
}  // namespace

int main(int argc, char** argv) {
    // Runs before the terminal is touched, so the text lands on ordinary standard output and can
    // be piped. The first of the two options found decides.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;  // the rest are files
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage_text, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            // OZMIN_VERSION must be a string literal, since it is joined to the text at compile
            // time.
            std::puts("ozmin " OZMIN_VERSION);
            return 0;
        }
    }
    if (!posix_terminal_install()) return 1;
    // A signal that ends the editor first writes the changed buffers to recovery files.
    emergency_save_prepare();
    // Set after the preparation, so the hook cannot fire from here unprepared.
    posix_terminal_set_exit_hook(emergency_save);
    // The locale gives only the default: editor_start lets --bytes or --utf8 override it.
    return ozmin_main(argc, argv, locale_is_utf8());
}
