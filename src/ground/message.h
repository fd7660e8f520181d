// The message line (the last terminal row) and pop-up lists.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ground/byte_cells.h"

struct Buffer;

struct MessageState {
    bool discmd = true;            // $discmd: messages and prompts are shown
    bool disinp = true;            // $disinp: typed characters are echoed
    bool message_present = false;  // the message line holds a message
    std::string lastmesg;          // $lastmesg, at most 255 characters
    bool popflag = true;           // $popflag: list buffers pop up
    bool popwait = true;           // $popwait: pop-ups wait after each page
    int column = 0;                // message-line column after the last character written
    std::vector<Cell> shown;       // the cells of the message line from column 0
    bool hold_flush = false;       // a message goes out with the next flush, not at once
};
constexpr size_t LASTMESG_MAX = 255;
extern MessageState& message_state;  // in the editor record (top/editor_record.h)

// While one holds, messages are drawn without a flush of their own.
struct MessageFlushHold {
    bool old;
    explicit MessageFlushHold(bool hold) : old(message_state.hold_flush) { message_state.hold_flush = old || hold; }
    ~MessageFlushHold() { message_state.hold_flush = old; }
    MessageFlushHold(const MessageFlushHold&) = delete;
    MessageFlushHold& operator=(const MessageFlushHold&) = delete;
};

// One argument of write_message: a number or a text.
struct MessageArg {
    bool is_text;
    long long number;
    std::string_view text;
    MessageArg(int v) : is_text(false), number(v), text() {}
    MessageArg(long v) : is_text(false), number(v), text() {}
    MessageArg(long long v) : is_text(false), number(v), text() {}
    MessageArg(unsigned v) : is_text(false), number(v), text() {}
    MessageArg(const char* s) : is_text(true), number(0), text(s ? s : "") {}
    MessageArg(std::string_view s) : is_text(true), number(0), text(s) {}
    MessageArg(const std::string& s) : is_text(true), number(0), text(s) {}
};

// Directives %d %D %o %x %s %f; "%%" shows "%". Arguments are taken in order.
void write_message_args(std::string_view format, std::initializer_list<MessageArg> args);
template <typename... A> void write_message(std::string_view format, const A&... args) {
    write_message_args(format, {MessageArg(args)...});
}
void force_message(std::string_view text);
void erase_message();
void force_erase_message();
// Writes a text at the message-line cursor (prompt echo), advancing the tracked
// column by the cells it takes; the last column is never written.
void message_put_text(std::string_view text);
// Blanks the message line from a column on and puts the cursor there (a reply is
// echoed again from it after a character of several bytes was taken back).
void message_erase_from(int column);
// message_put_text of one byte.
void message_put_char(int c);
int popup_list(Buffer* buffer);
// Writes the message line again from `shown` (after a repaint erased it) and puts
// the cursor back at its column when `cursor_there`.
void message_restore(const std::vector<Cell>& shown, int column, bool present, bool cursor_there);
