// The message functions of ground/message.h and the text services for the text model
// alone: a message is kept as text for the test to read, nothing is drawn.
#include <string>

#include "ground/status.h"
#include "ground/message.h"
#include "text/text_services.h"

std::string last_message;

void write_message_args(std::string_view format, std::initializer_list<MessageArg> args) {
    std::string out;
    auto arg = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        char directive = format[++i];
        if (directive == '%' || arg == args.end()) {
            out += directive == '%' ? "%" : "";
            continue;
        }
        out += arg->is_text ? std::string(arg->text) : std::to_string(arg->number);
        ++arg;
    }
    last_message = out;
}

void force_message(std::string_view text) { last_message = std::string(text); }
void erase_message() { last_message.clear(); }
void force_erase_message() { last_message.clear(); }
void message_put_char(int c) { last_message += static_cast<char>(c); }
int popup_list(Buffer*) { return TRUE; }
void message_restore(std::string_view shown, int, bool, bool) { last_message = std::string(shown); }

// The text model alone is never asked to stop.
extern const TextServices text_services = {[] { return false; }};
