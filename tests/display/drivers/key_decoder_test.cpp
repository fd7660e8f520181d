// The key decoder on byte strings, one table per terminal dialect.
#include "display/drivers/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/drivers/terminal.h"

namespace {

constexpr int S = EVENT_SHIFT, A = EVENT_ALT, C = EVENT_CTRL, SPEC = EVENT_SPEC;

// A key event is three bytes: a NUL that marks it, the flags, then the key. The braces build it
// byte by byte, since a literal turned into a std::string would end at its leading NUL.
std::string ev(int flags, char ch) { return std::string{'\0', static_cast<char>(flags), ch}; }
// SPEC tells a named key from a character with the same last byte: fn(C, '1') is ctrl F1, while
// ev(C, '1') is ctrl with the digit 1.
std::string fn(int flags, char ch) { return ev(SPEC | flags, ch); }
// A mouse event has five bytes, with the cell counted from 0 although terminals report it from 1:
// the report 11;4 becomes column 10, row 3. Column and row take one byte each, so 255 is the
// largest value an event can carry.
std::string mouse(int flags, int column, int row, char letter) {
    return std::string{'\0', static_cast<char>(EVENT_MOUSE | flags), static_cast<char>(column),
                       static_cast<char>(row), letter};
}

struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

std::string printable(const std::string& s) {
    std::string out;
    // Unsigned, so that 0xE9 is formatted as \xE9; as a negative char it would widen to FFFFFFE9.
    for (unsigned char c : s) {
        char buf[8];
        if (c >= 0x20 && c < 0x7F) out += static_cast<char>(c);
        else {
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out;
}

// A new decoder per row keeps a pressed button or a remembered mouse cell from reaching the next
// one. key_decoder_decode also gives out what is still pending at the end of the input, which is
// how a lone ESC gets a result.
void run_table(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        KeyDecoder d;
        EXPECT_EQ(printable(key_decoder_decode(d, c.input)), printable(c.expected)) << c.name;
    }
}

TEST(KeyDecoder, PlainBytes) {
    // NUL cannot pass through as itself, because it opens an event; it becomes ctrl space. 0x9B
    // stays a plain byte, although it is the 8-bit form of CSI. Meta is an ESC before the key, for
    // named keys too.
    run_table({
        {"letters", "ab", "ab"},
        {"control bytes", "\x01\x0d\x1a\x7f", "\x01\x0d\x1a\x7f"},
        {"8-bit bytes", "\x80\x9b\xe9\xff", "\x80\x9b\xe9\xff"},
        {"NUL is ^@", std::string(1, '\0'), ev(C, ' ')},
        {"lone ESC", "\x1b", "\x1b"},
        {"ESC ESC", "\x1b\x1b", "\x1b\x1b"},
        {"meta x", "\x1bx", "\x1bx"},
        {"meta control", "\x1b\x01", "\x1b\x01"},
        {"meta NUL", std::string("\x1b\0", 2), "\x1b" + ev(C, ' ')},
        {"meta 8-bit", "\x1b\xe9", "\x1b\xe9"},
        {"meta up (ESC prefix)", "\x1b\x1b[A", "\x1b" + fn(0, 'P')},
    });
}

TEST(KeyDecoder, Xterm) {
    // The modifier parameter is 1 plus a sum of shift 1, alt 2, ctrl 4 and meta 8: in 1;6F, 6 - 1
    // = 5 is ctrl with shift. The numbers before ~ have gaps (15 is F5, 17 is F6), so one
    // subtraction does not turn them into keys. CSI 1;5R has the form of a cursor position report
    // and is still taken as ctrl F3.
    run_table({
        {"up", "\x1b[A", fn(0, 'P')},
        {"down", "\x1b[B", fn(0, 'N')},
        {"right", "\x1b[C", fn(0, 'F')},
        {"left", "\x1b[D", fn(0, 'B')},
        {"home", "\x1b[H", fn(0, '<')},
        {"end", "\x1b[F", fn(0, '>')},
        {"keypad centre", "\x1b[E", fn(0, 'L')},
        {"app up", "\x1bOA", fn(0, 'P')},
        {"app home", "\x1bOH", fn(0, '<')},
        {"app end", "\x1bOF", fn(0, '>')},
        {"app centre", "\x1bOE", fn(0, 'L')},
        {"F1", "\x1bOP", fn(0, '1')},
        {"F4", "\x1bOS", fn(0, '4')},
        {"F5", "\x1b[15~", fn(0, '5')},
        {"F6", "\x1b[17~", fn(0, '6')},
        {"F9", "\x1b[20~", fn(0, '9')},
        {"F10", "\x1b[21~", fn(0, '0')},
        {"F11", "\x1b[23~", fn(0, '-')},
        {"F12", "\x1b[24~", fn(0, '=')},
        {"insert", "\x1b[2~", fn(0, 'C')},
        {"delete", "\x1b[3~", fn(0, 'D')},
        {"page up", "\x1b[5~", fn(0, 'Z')},
        {"page down", "\x1b[6~", fn(0, 'V')},
        {"shift up", "\x1b[1;2A", fn(S, 'P')},
        {"alt left", "\x1b[1;3D", fn(A, 'B')},
        {"shift alt right", "\x1b[1;4C", fn(S | A, 'F')},
        {"ctrl home", "\x1b[1;5H", fn(C, '<')},
        {"ctrl shift end", "\x1b[1;6F", fn(C | S, '>')},
        {"ctrl alt down", "\x1b[1;7B", fn(C | A, 'N')},
        {"all three", "\x1b[1;8A", fn(C | A | S, 'P')},
        {"meta modifier counts as alt", "\x1b[1;9A", fn(A, 'P')},
        {"shift F1", "\x1b[1;2P", fn(S, '1')},
        {"ctrl F3 (not a cursor report)", "\x1b[1;5R", fn(C, '3')},
        {"shift F5", "\x1b[15;2~", fn(S, '5')},
        {"ctrl F12", "\x1b[24;5~", fn(C, '=')},
        {"shift delete", "\x1b[3;2~", fn(S, 'D')},
        {"ctrl page down", "\x1b[6;5~", fn(C, 'V')},
        {"old SS3 modifier", "\x1bO2P", fn(S, '1')},
        {"shift tab", "\x1b[Z", ev(S, '\t')},
    });
}

// A character with modifiers (CSI 27;m;c~ and CSI c;m u) is the key that the same
// keys give without modifyOtherKeys.
TEST(KeyDecoder, ModifyOtherKeys) {
    // Ctrl folds a character to its control code where there is one: 120 & 0x1F is 0x18 for x.
    // Digits and comma have none and stay events with the ctrl flag, while tab, return and the
    // euro sign lose it. Shift raises a to A but leaves 33, already a !, alone. Characters beyond
    // ASCII come out as UTF-8, 233 as C3 A9. Surrogates and numbers above 1114111 give nothing,
    // even one too large for 32 bits.
    run_table({
        {"ctrl a", "\x1b[27;5;97~", "\x01"},
        {"ctrl z", "\x1b[27;5;122~", "\x1a"},
        {"ctrl shift a", "\x1b[27;6;65~", "\x01"},
        {"ctrl shift a (lower-case parameter)", "\x1b[27;6;97~", "\x01"},
        {"ctrl @ is ^@", "\x1b[27;5;64~", ev(C, ' ')},
        {"ctrl space is ^@", "\x1b[27;5;32~", ev(C, ' ')},
        {"ctrl [ is ESC", "\x1b[27;5;91~", "\x1b"},
        {"ctrl ]", "\x1b[27;5;93~", "\x1d"},
        {"ctrl _", "\x1b[27;5;95~", "\x1f"},
        {"ctrl ? is DEL", "\x1b[27;5;63~", "\x7f"},
        {"ctrl digit keeps its ctrl", "\x1b[27;5;49~", ev(C, '1')},
        {"ctrl comma keeps its ctrl", "\x1b[27;5;44~", ev(C, ',')},
        {"ctrl tab", "\x1b[27;5;9~", "\t"},
        {"ctrl return", "\x1b[27;5;13~", "\r"},
        {"alt x is meta", "\x1b[27;3;120~", "\x1bx"},
        {"alt shift x", "\x1b[27;4;120~", "\x1bX"},
        {"meta modifier x", "\x1b[27;9;120~", "\x1bx"},
        {"ctrl alt x", "\x1b[27;7;120~", "\x1b\x18"},
        {"ctrl alt space", "\x1b[27;7;32~", "\x1b" + ev(C, ' ')},
        {"ctrl alt comma", "\x1b[27;7;44~", "\x1b" + ev(C, ',')},
        {"alt return", "\x1b[27;3;13~", "\x1b\r"},
        {"alt DEL", "\x1b[27;3;127~", "\x1b\x7f"},
        {"shift a", "\x1b[27;2;97~", "A"},
        {"shift A", "\x1b[27;2;65~", "A"},
        {"shift 1 sent as !", "\x1b[27;2;33~", "!"},
        {"shift space", "\x1b[27;2;32~", " "},
        {"shift return", "\x1b[27;2;13~", ev(S, '\r')},
        {"shift tab", "\x1b[27;2;9~", ev(S, '\t')},
        {"plain char", "\x1b[27;1;97~", "a"},
        {"no modifier", "\x1b[27;;97~", "a"},
        {"e acute as UTF-8", "\x1b[27;2;233~", "\xc3\xa9"},
        {"alt e acute", "\x1b[27;3;233~", "\x1b\xc3\xa9"},
        {"euro sign", "\x1b[27;5;8364~", "\xe2\x82\xac"},
        {"largest code point", "\x1b[27;2;1114111~", "\xf4\x8f\xbf\xbf"},
        {"beyond the code points", "\x1b[27;2;1114112~", ""},
        {"far beyond", "\x1b[27;2;99999999999~", ""},
        {"surrogate", "\x1b[27;2;55296~", ""},
        {"missing character", "\x1b[27;5~", ""},
        {"CSI u ctrl a", "\x1b[97;5u", "\x01"},
        {"CSI u alt x", "\x1b[120;3u", "\x1bx"},
        {"CSI u ctrl alt x", "\x1b[120;7u", "\x1b\x18"},
        {"CSI u shift a", "\x1b[97;2u", "A"},
        {"CSI u plain", "\x1b[97u", "a"},
        {"CSI u shift return", "\x1b[13;2u", ev(S, '\r')},
        {"CSI u escape", "\x1b[27u", "\x1b"},
        {"CSI u with sub-parameters", "\x1b[97;5:1u", ""},
        {"CSI u reply (private)", "\x1b[?1u", ""},
        {"CSI u without a character", "\x1b[u", ""},
        {"then a plain key", "\x1b[97;5ux", "\x01x"},
    });
}

TEST(KeyDecoder, Rxvt) {
    // Here the last byte carries the modifier: ~ for none, $ shift, ^ ctrl, @ both. Arrows use
    // lower-case letters instead, CSI a with shift and SS3 a with ctrl. 25~ is shift F3 by its
    // number, but 23~ is plain F11, so shift F11 is known by its $.
    run_table({
        {"home", "\x1b[7~", fn(0, '<')},
        {"end", "\x1b[8~", fn(0, '>')},
        {"F1", "\x1b[11~", fn(0, '1')},
        {"F4", "\x1b[14~", fn(0, '4')},
        {"shift F3", "\x1b[25~", fn(S, '3')},
        {"shift F10", "\x1b[34~", fn(S, '0')},
        {"shift F11", "\x1b[23$", fn(S, '-')},
        {"shift home", "\x1b[7$", fn(S, '<')},
        {"ctrl delete", "\x1b[3^", fn(C, 'D')},
        {"ctrl shift page up", "\x1b[5@", fn(C | S, 'Z')},
        {"ctrl F1", "\x1b[11^", fn(C, '1')},
        {"shift up", "\x1b[a", fn(S, 'P')},
        {"shift left", "\x1b[d", fn(S, 'B')},
        {"ctrl up", "\x1bOa", fn(C, 'P')},
        {"ctrl right", "\x1bOc", fn(C, 'F')},
        {"keypad centre", "\x1bOu", fn(0, 'L')},
        {"meta via ESC prefix", "\x1b\x1b[7~", "\x1b" + fn(0, '<')},
    });
}

TEST(KeyDecoder, LinuxConsole) {
    // The second [ must not be taken as the final byte, or the letter after it would come out as
    // typed text. The decoder is not told which terminal it serves, so bytes with two meanings get
    // one answer: 23~ is F11 even when shift F1 sent it.
    run_table({
        {"F1", "\x1b[[A", fn(0, '1')},
        {"F5", "\x1b[[E", fn(0, '5')},
        {"F6", "\x1b[17~", fn(0, '6')},
        {"home", "\x1b[1~", fn(0, '<')},
        {"end", "\x1b[4~", fn(0, '>')},
        {"keypad centre", "\x1b[G", fn(0, 'L')},
        {"shift F1 is F11", "\x1b[23~", fn(0, '-')},
        {"shift F8", "\x1b[32~", fn(S, '8')},
        {"unknown F-key letter", "\x1b[[Z", ""},
    });
}

TEST(KeyDecoder, TmuxAndScreen) {
    // Application keypad letters are the character plus 0x40: w is 0x77, giving 0x37, the digit 7,
    // and M is 0x4D, giving return. The u of the rxvt table is an exception: it is the keypad
    // centre, not the digit 5.
    run_table({
        {"home", "\x1b[1~", fn(0, '<')},
        {"end", "\x1b[4~", fn(0, '>')},
        {"up", "\x1bOA", fn(0, 'P')},
        {"F1", "\x1bOP", fn(0, '1')},
        {"ctrl right (xterm-keys)", "\x1b[1;5C", fn(C, 'F')},
        {"shift F2", "\x1b[1;2Q", fn(S, '2')},
        {"keypad 7 (application keypad)", "\x1bOw", "7"},
        {"keypad enter", "\x1bOM", "\r"},
    });
}

// The button number is a sum: the low two bits name the button, 4 is shift, 16 ctrl, 32 motion and
// 64 the wheel, so 81 = 64 + 16 + 1 is wheel down with ctrl. In the drag row the second motion
// report names the same cell as the first and gives no event.
TEST(KeyDecoder, Mouse) {
    // X10 reports add 32 to the button, column and row: + is 43, so column 11, or 10 counted from
    // 0. A release is button 3 (# is 35) and does not say which button, so the decoder has to
    // remember the press.
    run_table({
        {"SGR left press", "\x1b[<0;11;4M", mouse(0, 10, 3, 'a')},
        {"SGR left release", "\x1b[<0;11;4m", mouse(0, 10, 3, 'b')},
        {"SGR middle", "\x1b[<1;1;1M\x1b[<1;1;1m", mouse(0, 0, 0, 'c') + mouse(0, 0, 0, 'd')},
        {"SGR right", "\x1b[<2;5;6M\x1b[<2;5;6m", mouse(0, 4, 5, 'e') + mouse(0, 4, 5, 'f')},
        {"SGR shift press", "\x1b[<4;11;4M", mouse(S, 10, 3, 'a')},
        {"SGR ctrl press", "\x1b[<16;11;4M", mouse(C, 10, 3, 'a')},
        {"SGR drag", "\x1b[<0;1;1M\x1b[<32;2;1M\x1b[<32;2;1M\x1b[<32;3;1M",
         mouse(0, 0, 0, 'a') + mouse(0, 1, 0, 'm') + mouse(0, 2, 0, 'm')},
        {"SGR far cell cut to 255", "\x1b[<0;400;300M", mouse(0, 255, 255, 'a')},
        {"wheel up", "\x1b[<64;5;5M", mouse(0, 4, 4, 'g')},
        {"wheel down", "\x1b[<65;5;5M", mouse(0, 4, 4, 'h')},
        {"wheel with shift and ctrl", "\x1b[<68;5;5M\x1b[<81;5;5M", mouse(S, 4, 4, 'g') + mouse(C, 4, 4, 'h')},
        {"wheel release or motion: nothing", "\x1b[<64;5;5m\x1b[<96;5;5M", ""},
        {"sideways wheel and buttons 8 on: nothing", "\x1b[<66;5;5M\x1b[<67;5;5M\x1b[<128;5;5M", ""},
        {"X10 press and release", "\x1b[M +%\x1b[M#+%", mouse(0, 10, 4, 'a') + mouse(0, 10, 4, 'b')},
        {"X10 right with shift", "\x1b[M&!!", mouse(S, 0, 0, 'e')},
        {"X10 release without press", "\x1b[M#!!", ""},
        {"X10 wheel", "\x1b[M`!!\x1b[Ma!!", mouse(0, 0, 0, 'g') + mouse(0, 0, 0, 'h')},
    });
}

TEST(KeyDecoder, MotionFollowsTheMouseMoveRules) {
    KeyDecoder d;
    // Code 35 is 32 for motion plus 3 for no button held, the kind of report that this switch
    // suppresses.
    d.report_motion = false;
    EXPECT_EQ(key_decoder_decode(d, "\x1b[<35;5;5M"), "");
    d.report_motion = true;
    // The position was remembered: the same cell again is not a move.
    EXPECT_EQ(key_decoder_decode(d, "\x1b[<35;5;5M"), "");
    EXPECT_EQ(printable(key_decoder_decode(d, "\x1b[<35;6;5M")), printable(mouse(0, 5, 4, 'm')));
}

TEST(KeyDecoder, DroppedSequences) {
    // A reply or unknown sequence has to be consumed through its last byte, or the rest would be
    // taken for typed text. A colon makes 1:5A a dropped sequence and not ctrl up. An ESC ends a
    // string even without the backslash: in the last row the ESC x after it is meta x.
    run_table({
        {"focus in", "\x1b[I", ""},
        {"focus out", "\x1b[O", ""},
        {"device attributes reply", "\x1b[?64;1;2c", ""},
        {"mode report", "\x1b[?1049;1$y", ""},
        {"unknown CSI", "\x1b[99~", ""},
        {"unknown final", "\x1b[1;5x", ""},
        {"sub-parameters", "\x1b[1:5A", ""},
        {"OSC with BEL", "\x1b]11;rgb:0000/0000/0000\x07", ""},
        {"OSC with ST", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\", ""},
        {"DCS", "\x1bP1$r0m\x1b\\", ""},
        {"long OSC", "\x1b]52;c;" + std::string(500, 'A') + "\x07", ""},
        {"overlong CSI", "\x1b[" + std::string(200, '1') + "~", ""},
        {"keys around a reply", "a\x1b[?1;2cb", "ab"},
        {"ESC after a string starts a key", "\x1b]0;x\x1bx", "\x1bx"},
    });
}

TEST(KeyDecoder, UnfinishedSequencesGiveTheirBytes) {
    // Unlike a complete but unknown sequence, an incomplete one is given back byte for byte, since
    // ESC and [ may have been typed as keys. A byte that cannot belong to the sequence ends it
    // too: the collected ESC [ comes out first, then the control byte or ESC x.
    run_table({
        {"ESC [ alone", "\x1b[", "\x1b["},
        {"ESC O alone", "\x1bO", "\x1bO"},
        {"ESC [ with parameters", "\x1b[1;5", "\x1b[1;5"},
        {"ESC ] alone is M-]", "\x1b]", "\x1b]"},
        {"ESC P alone is M-P", "\x1bP", "\x1bP"},
        {"ESC [ then a control byte", "\x1b[\x01", "\x1b[\x01"},
        {"ESC [ then ESC x", "\x1b[\x1bx", "\x1b[\x1bx"},
        {"X10 cut short", "\x1b[M ", "\x1b[M "},
    });
}

TEST(KeyDecoder, WaitsAndTimeouts) {
    KeyDecoder d;
    d.escape_wait_ms = 30;
    std::string out;
    // -1 means that nothing is pending, so the caller may block without a time limit; poll uses
    // the same value.
    EXPECT_EQ(key_decoder_wait_ms(d), -1);
    // One ESC may be the Escape key or the start of a sequence, so nothing comes out yet.
    key_decoder_feed(d, 0x1b, out);
    EXPECT_EQ(out, "");
    EXPECT_EQ(key_decoder_wait_ms(d), 30);
    key_decoder_feed(d, '[', out);
    EXPECT_EQ(key_decoder_wait_ms(d), d.sequence_wait_ms);
    key_decoder_feed(d, '1', out);
    // Time is up: the bytes held so far come out as they came, and nothing stays pending.
    key_decoder_timeout(d, out);
    EXPECT_EQ(out, "\x1b[1");
    EXPECT_EQ(key_decoder_wait_ms(d), -1);
    // The decoder is back between keys: a key sequence decodes normally.
    out.clear();
    for (char c : std::string("\x1b[A")) key_decoder_feed(d, static_cast<unsigned char>(c), out);
    EXPECT_EQ(printable(out), printable(fn(0, 'P')));
    // A lone ESC is delivered by the short wait, not held back by anything.
    out.clear();
    key_decoder_feed(d, 0x1b, out);
    key_decoder_timeout(d, out);
    EXPECT_EQ(out, "\x1b");
}

TEST(KeyDecoder, SequencesSplitAcrossReads) {
    KeyDecoder d;
    std::string out;
    // The read ends inside the parameters and no timeout is signalled, so the decoder must keep
    // its state: the 5 and A that come later complete ctrl up, and the x after them is a plain
    // key.
    for (char c : std::string("\x1b[1;")) key_decoder_feed(d, static_cast<unsigned char>(c), out);
    EXPECT_EQ(out, "");
    for (char c : std::string("5Ax")) key_decoder_feed(d, static_cast<unsigned char>(c), out);
    EXPECT_EQ(printable(out), printable(fn(C, 'P') + "x"));
}

// Bracketed paste: between CSI 200~ and CSI 201~ every byte is text, whatever it
// would mean typed; the paste events of terminal.h come around it.
TEST(KeyDecoder, BracketedPaste) {
    const std::string begin = fn(0, PASTE_BEGIN), end = fn(0, PASTE_END);
    // A NUL still becomes an event here, because a raw one in the output would open an event.
    // Bytes that match the start of the end marker are held back; on a mismatch they come out as
    // text, and the byte that broke the match may itself start the marker, as the ESC after ESC [
    // 20 does.
    run_table({
        {"text", "\x1b[200~ab\x1b[201~", begin + "ab" + end},
        {"keys inside are bytes", "\x1b[200~\x18\x03\x1bx\x1b[A\t\r\n\x7f\x1b[201~",
         begin + "\x18\x03\x1bx\x1b[A\t\r\n\x7f" + end},
        {"mouse report inside is bytes", "\x1b[200~\x1b[<0;5;5M\x1b[201~", begin + "\x1b[<0;5;5M" + end},
        {"a NUL inside is ^@", std::string("\x1b[200~a\0b\x1b[201~", 15), begin + "a" + ev(C, ' ') + "b" + end},
        {"UTF-8 and 8-bit bytes", "\x1b[200~\xC3\xA9\xE9\x1b[201~", begin + "\xC3\xA9\xE9" + end},
        {"near-misses of the end marker", "\x1b[200~\x1b[201x\x1b[20\x1b[201~", begin + "\x1b[201x\x1b[20" + end},
        {"ESC ESC before the end", "\x1b[200~\x1b\x1b[201~", begin + "\x1b" + end},
        {"keys after the paste", "\x1b[200~p\x1b[201~\x1b[Aq", begin + "p" + end + fn(0, 'P') + "q"},
        {"an end marker alone is dropped", "a\x1b[201~b", "ab"},
        {"empty paste", "\x1b[200~\x1b[201~", begin + end},
        // No end marker: the quiet time ends the paste and keeps all of it.
        {"missing end marker", "\x1b[200~text\x1b[20", begin + "text\x1b[20" + end},
    });
}

TEST(KeyDecoder, PasteWaitsLongerThanAKeyAndEndsAtTheQuietTime) {
    KeyDecoder d;
    d.paste_wait_ms = 700;
    std::string out;
    // The input stops inside what may be the end marker, and the paste wait still applies there,
    // not the wait for a key sequence.
    for (char c : std::string("\x1b[200~ab\x1b[2")) key_decoder_feed(d, static_cast<unsigned char>(c), out);
    EXPECT_EQ(key_decoder_wait_ms(d), 700);
    // The end marker split across reads still ends it.
    for (char c : std::string("01~c")) key_decoder_feed(d, static_cast<unsigned char>(c), out);
    EXPECT_EQ(printable(out), printable(fn(0, PASTE_BEGIN) + "ab" + fn(0, PASTE_END) + "c"));
    EXPECT_EQ(key_decoder_wait_ms(d), -1);
    out.clear();
    for (char c : std::string("\x1b[200~xy")) key_decoder_feed(d, static_cast<unsigned char>(c), out);
    // The timeout closes the paste, so the begin event still gets its end event and nothing
    // remains pending.
    key_decoder_timeout(d, out);
    EXPECT_EQ(printable(out), printable(fn(0, PASTE_BEGIN) + "xy" + fn(0, PASTE_END)));
    EXPECT_EQ(key_decoder_wait_ms(d), -1);
}

}  // namespace
