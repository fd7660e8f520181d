// The message line: directives, $lastmesg, suppression, cutting and echo.
#include <functional>
#include <string>

#include "display/display.h"
#include "display/drivers/memory_terminal.h"
#include "display/drivers/terminal.h"
#include "ground/message.h"
#include "support/editor_fixture.h"

namespace {

using MessageTest = EditorFixture;

TEST_F(MessageTest, Directives) {
    struct Case { std::string shown; std::function<void()> write; };
    // Numbers print signed in their base, so -31 in hex is -1F rather than a two's complement
    // pattern. %f takes hundredths: 250 gives 2.50 and 5 is padded to 0.05. An unknown directive
    // shows its own letter.
    const Case cases[] = {
        {"[Mark 3 set]", [] { write_message("[Mark %d set]", 3); }},
        {"50%", [] { write_message("%d%%", 50); }},
        {"FF", [] { write_message("%x", 255); }},
        {"-1F", [] { write_message("%x", -31); }},
        {"10", [] { write_message("%o", 8); }},
        {"2.50", [] { write_message("%f", 250); }},
        {"12.34 0.05", [] { write_message("%f %f", 1234, 5); }},
        {"-2.05", [] { write_message("%f", -205); }},
        {"q", [] { write_message("%q"); }},
        {"-7!", [] { write_message("%d!", -7); }},
        {"9876543210", [] { write_message("%D", 9876543210LL); }},
        {"file a.c: 3", [] { write_message("file %s: %d", "a.c", 3); }},
        {"%Out of memory", [] { write_message("%%Out of memory"); }},
        {"none: !", [] { write_message("none: %d!"); }},  // a missing argument shows nothing
        {"end", [] { write_message("end%"); }},
    };
    // The cases run on one message line without erasing between them, so each also checks that
    // nothing of the longer text before it remains.
    for (const Case& c : cases) {
        c.write();
        EXPECT_EQ(message_line(), c.shown);
        EXPECT_EQ(message_state.lastmesg, c.shown);
        EXPECT_TRUE(message_state.message_present);
    }
    // "-7" fills columns 0 and 1, so the message state, the display's tracked cursor and the
    // terminal must all agree on column 2.
    write_message("%d", -7);
    EXPECT_EQ(message_state.column, 2);
    EXPECT_EQ(display_state.tracked_column, 2);
    EXPECT_EQ(memory_terminal.cursor_column, 2);
}

TEST_F(MessageTest, DiscmdSuppressesAllButForcedMessages) {
    write_message("before");
    message_state.discmd = false;
    write_message("hidden %d", 1);
    EXPECT_EQ(message_line(), "before");
    EXPECT_EQ(message_state.lastmesg, "before");
    erase_message();
    EXPECT_EQ(message_line(), "before");
    // The text is shown as it stands: neither the lone percent sign nor %d is read as a directive.
    // Forcing a message leaves discmd false.
    force_message("100% %d shown");
    EXPECT_EQ(message_line(), "100% %d shown");
    EXPECT_FALSE(message_state.discmd);
    force_erase_message();
    EXPECT_EQ(message_line(), "");
    EXPECT_FALSE(message_state.message_present);
    EXPECT_FALSE(message_state.discmd);
}

TEST_F(MessageTest, LongMessagesAreCutButKept) {
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += static_cast<char>('0' + i % 10);
    write_message("%s", hundred);
    // On 80 columns only 79 characters are drawn and the last cell stays blank, while lastmesg
    // keeps all 100.
    EXPECT_EQ(message_line(), hundred.substr(0, 79));
    EXPECT_EQ(memory_terminal.cells[23][79].ch, ' ');
    EXPECT_EQ(message_state.lastmesg, hundred);

    std::string long_text(300, 'a');
    write_message("%s", long_text);
    // lastmesg has its own limit of 255 characters, separate from the screen width.
    EXPECT_EQ(message_state.lastmesg, std::string(255, 'a'));
    // Backspaces take back the characters that were not kept first.
    write_message("%s\b\b\b", std::string(257, 'a'));
    // Of 257 characters 255 are kept and 2 only counted. The first two backspaces use up those 2
    // and the third removes a kept one, leaving 254.
    EXPECT_EQ(message_state.lastmesg, std::string(254, 'a'));
}

TEST_F(MessageTest, BackspaceAndControlCharacters) {
    write_message("abc\bd");
    EXPECT_EQ(message_line(), "abd");
    EXPECT_EQ(message_state.lastmesg, "abd");
    write_message("a\nb\tc");
    // A control character takes two cells on screen, but lastmesg keeps the raw byte.
    EXPECT_EQ(message_line(), "a^Jb^Ic");
    EXPECT_EQ(message_state.lastmesg, "a\nb\tc");
    EXPECT_EQ(screen_row(0), "");  // nothing leaked onto the text rows
}

TEST_F(MessageTest, EchoAtTheMessageCursor) {
    write_message("Find file: ");
    for (char c : std::string("abc")) message_put_char(c);
    EXPECT_EQ(message_line(), "Find file: abc");
    message_put_char('\b');
    message_put_char('x');
    EXPECT_EQ(message_line(), "Find file: abx");
    // The prompt is 11 columns wide; three echoed characters reach 14, the backspace returns to 13
    // and x brings it to 14 again.
    EXPECT_EQ(memory_terminal.cursor_column, 14);
    for (int i = 0; i < 100; ++i) message_put_char('y');
    EXPECT_EQ(message_line().size(), 79u);
    EXPECT_EQ(message_state.lastmesg, "Find file: ");  // echo is not a message
    erase_message();
    EXPECT_EQ(message_line(), "");
    message_put_char('\b');  // at column 0: nothing
    EXPECT_EQ(memory_terminal.cursor_column, 0);

    write_message("Search: ");
    // Row terminal().rows is the message line, just below the text rows. Echo starts at column 12,
    // so columns 8 to 11 stay blank.
    move_physical_cursor(terminal().rows, 12);  // a prompt places the cursor itself
    message_put_char('<');
    EXPECT_EQ(message_line(), "Search:     <");
    move_physical_cursor(0, 0);  // the display moved it away: echo still follows the text
    message_put_char('>');
    EXPECT_EQ(message_line(), "Search:     <>");
}

TEST_F(MessageTest, WithoutEraseToEndOfLine) {
    write_message("a long first message");
    // Switched off only after the 20-character message is up, so the 15 cells beyond "short" have
    // to be blanked another way, and the cursor must still end at column 0 after an erase.
    terminal_state.eol_erase_available = false;
    write_message("short");
    EXPECT_EQ(message_line(), "short");
    erase_message();
    EXPECT_EQ(message_line(), "");
    EXPECT_EQ(memory_terminal.cursor_column, 0);
}

}  // namespace
