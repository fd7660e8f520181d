// Yes/no questions: always answered from the keyboard, even under a command line.
#include "services/core/key_input.h"
#include "ground/keys.h"
#include "ground/message.h"
#include "services/prompts/prompt.h"

namespace {
constexpr size_t QUESTION_MAX = 119;
}

int prompt_yes_no(std::string_view question) {
    // The question is an argument, not the format, so a "%" in it shows as it is.
    write_message("%s [y/n]? ", question.substr(0, QUESTION_MAX));
    int key = get_command_key();
    if (key == prompt_state.abort_key) return ABORT;
    if (key == 'n' || key == 'N') return FALSE;
    if (key & (KEY_CTRL | KEY_META | KEY_CTLX | KEY_SPEC | KEY_MOUSE | KEY_ALT)) return FALSE;
    if (key == 'y' || key == 'Y') return TRUE;
    return FALSE;
}
