// Commands on the message line.
#include <string>

#include "commands/editing_commands.h"
#include "ground/message.h"
#include "services/prompts/prompt.h"

int cmd_clear_message_line(int, int) {
    force_message("");
    return TRUE;
}

// An empty reply accepted with TRUE blanks the line, just as clear-message-line does.
int cmd_write_message(int, int) {
    std::string reply;
    int status = prompt_string("Message to write: ", reply, 127);
    if (status != TRUE) return status;
    force_message(reply);
    return TRUE;
}
