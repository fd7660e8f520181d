// The report of an error in a running macro: what went wrong, in which buffer, on
// which line.
#include <string>

#include "services/core/command_core.h"
#include "ground/message.h"
#include "top/macro/interpreter.h"
#include "services/macro/macro_state.h"
#include "text/buffer.h"

namespace {

// The report fits a 128-byte text; a long buffer name is cut (ending in "$") so the
// line number is always part of it.
constexpr size_t REPORT_MAX = 127;

}  // namespace

void report_macro_error(std::string_view message, Buffer* buffer, int line_number) {
    // The message line cannot show a line break, so the report starts on it directly.
    std::string head = std::string(message) + " in < ";
    std::string tail = "> at line " + std::to_string(line_number);
    std::string name = buffer ? buffer->name : std::string();
    size_t room = head.size() + tail.size() < REPORT_MAX ? REPORT_MAX - head.size() - tail.size() : 0;
    if (name.size() > room) {
        name.resize(room > 0 ? room - 1 : 0);
        if (room > 0) name += '$';
    }
    // Shown as it stands, not as a format: a stored "%%" shows both signs.
    macro_state.last_report = head + name + tail;
    force_message(macro_state.last_report);
    core_state.pause_pending = true;
}
