// The built-in functions and their table.
//
// Arithmetic is signed 32-bit and wraps: it is done on unsigned values, whose
// overflow is defined, and cast back. -2147483648 / -1 gives -2147483648 and its
// remainder 0, as the wrapped product would.
#include "services/macro/functions.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "services/editing/case_tables.h"
#include "services/editing/columns.h"
#include "services/core/bindings.h"
#include "services/core/key_input.h"
#include "ground/keys.h"
#include "services/core/path_search.h"
#include "ground/utf8.h"
#include "ground/message.h"
#include "display/window.h"
#include "services/files/file_io.h"
#include "services/macro/command_line.h"
#include "services/macro/expression.h"
#include "services/macro/macro_services.h"
#include "services/macro/value.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

using Args = FunctionArgs;

int32_t num(const std::string& text) { return to_number(text); }
// The same number as num gives, but unsigned, so that sums and products wrap without undefined
// overflow.
uint32_t bits(const std::string& text) { return static_cast<uint32_t>(to_number(text)); }
std::string number(uint32_t bits) { return number_text(static_cast<int32_t>(bits)); }
std::string truth(bool flag) { return std::string(truth_text(flag)); }
std::string error() { return std::string(ERROR_TEXT); }

// The one-character text of a byte; a zero byte gives the empty text, as values are
// texts that a zero byte would end.
std::string char_text(int code) {
    // Only the low eight bits count: 321 gives "A" (65), and 256 gives the empty text.
    char c = static_cast<char>(code & 0xFF);
    return c == 0 ? std::string() : std::string(1, c);
}

// ---- arithmetic
std::string fn_abs(const Args& a) {
    int32_t n = num(a[0]);
    // Negating as unsigned keeps the smallest number defined: -2147483648 comes back as itself.
    return number(n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n));
}
// 2147483647 plus 1 wraps to -2147483648.
std::string fn_add(const Args& a) { return number(bits(a[0]) + bits(a[1])); }
std::string fn_subtract(const Args& a) { return number(bits(a[0]) - bits(a[1])); }
std::string fn_times(const Args& a) { return number(bits(a[0]) * bits(a[1])); }
std::string fn_negate(const Args& a) { return number(0u - bits(a[0])); }

// True means refused, with the message already shown; the caller then answers the error text.
bool refuse_zero_divisor(int32_t divisor) {
    if (divisor != 0) return false;
    write_message("%%Division by Zero is illegal");
    return true;
}
std::string fn_divide(const Args& a) {
    int32_t x = num(a[0]), y = num(a[1]);
    if (refuse_zero_divisor(y)) return error();
    // Signed division of the smallest number by -1 would overflow, so this case is done as a
    // negation, which gives the same quotient for every other x.
    if (y == -1) return number(0u - static_cast<uint32_t>(x));
    // The quotient is cut toward zero: -7 by 2 gives -3, and fn_modulo gives the matching
    // remainder -1.
    return number_text(x / y);
}
std::string fn_modulo(const Args& a) {
    int32_t x = num(a[0]), y = num(a[1]);
    if (refuse_zero_divisor(y)) return error();
    if (y == -1) return "0";
    return number_text(x % y);
}
// &rnd 0 has no number from 1 to 0: it gives 0 (and still draws one).
std::string fn_rnd(const Args& a) {
    int32_t n = num(a[0]);
    // A negative argument counts by its size, so -6 and 6 both give 1 to 6. A draw of 16807 with
    // range 6 leaves remainder 1 and gives 2.
    uint32_t range = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    uint32_t r = static_cast<uint32_t>(random_number());
    if (range == 0) return "0";
    return number(r % range + 1u);
}

// ---- bits, comparisons and truth
std::string fn_band(const Args& a) { return number(bits(a[0]) & bits(a[1])); }
std::string fn_bor(const Args& a) { return number(bits(a[0]) | bits(a[1])); }
std::string fn_bxor(const Args& a) { return number(bits(a[0]) ^ bits(a[1])); }
// All 32 bits flip, so 5 becomes -6 and 0 becomes -1.
std::string fn_bnot(const Args& a) { return number(~bits(a[0])); }
std::string fn_equal(const Args& a) { return truth(num(a[0]) == num(a[1])); }
std::string fn_less(const Args& a) { return truth(num(a[0]) < num(a[1])); }
std::string fn_greater(const Args& a) { return truth(num(a[0]) > num(a[1])); }
// Both arguments were evaluated before this runs, so a false first one does not keep the second
// from having its effects. The same holds for fn_or.
std::string fn_and(const Args& a) { return truth(to_truth(a[0]) && to_truth(a[1])); }
std::string fn_or(const Args& a) { return truth(to_truth(a[0]) || to_truth(a[1])); }
std::string fn_not(const Args& a) { return truth(!to_truth(a[0])); }
std::string fn_true(const Args& a) { return truth(num(a[0]) == 42); }
std::string fn_isnum(const Args& a) { return truth(is_number(a[0])); }

// ---- texts
// Positions and counts are in characters: whole UTF-8 sequences in UTF-8 mode
// (where a byte that starts none is a character of its own), bytes in byte mode.
size_t skip_chars(std::string_view text, size_t from, int64_t count) {
    // Stops at the end of the text, and a count of 0 or less does not move at all. Callers rely on
    // both: &left with a negative count gives the empty text, and one that is too large gives the
    // whole text.
    for (; count > 0 && from < text.size(); --count) from = char_next(text, from, text_state.utf8);
    return from;
}
int64_t char_count(std::string_view text) {
    int64_t count = 0;
    // Steps with the same char_next as skip_chars, so a count made here can be turned back into a
    // byte offset there.
    for (size_t i = 0; i < text.size(); i = char_next(text, i, text_state.utf8)) ++count;
    return count;
}

std::string fn_cat(const Args& a) { return a[0] + a[1]; }
std::string fn_length(const Args& a) { return number_text(static_cast<int32_t>(char_count(a[0]))); }
std::string fn_left(const Args& a) { return a[0].substr(0, skip_chars(a[0], 0, num(a[1]))); }
std::string fn_right(const Args& a) {
    int64_t n = num(a[1]);
    if (n <= 0) return {};
    // For "abcde" and 2, skipping 5 - 2 = 3 characters leaves "de". When n exceeds the length the
    // difference is negative, nothing is skipped and the whole text comes back.
    return a[0].substr(skip_chars(a[0], 0, char_count(a[0]) - n));
}
// A start beyond the end is the last character; a start below 1 is the first.
std::string fn_mid(const Args& a) {
    const std::string& text = a[0];
    int64_t start = num(a[1]), count = num(a[2]);
    // The empty text must leave here: below, the last character's index is the count less 1, which
    // would be -1.
    if (text.empty() || count <= 0) return {};
    // For "abcde", start 2 gives index 1, and with count 3 the result is "bcd". Start 9 is held to
    // index 4 and gives "e".
    int64_t first = start < 1 ? 0 : std::min(start - 1, char_count(text) - 1);
    size_t from = skip_chars(text, 0, first);
    return text.substr(from, skip_chars(text, from, count) - from);
}
std::string fn_reverse(const Args& a) {
    std::string_view text = a[0];
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); i = char_next(text, i, text_state.utf8)) starts.push_back(i);
    std::string reversed;
    reversed.reserve(text.size());
    // Walks the starts from last to first; end is the start of the character just appended. Each
    // character is copied whole, so the bytes of a UTF-8 sequence keep their order.
    for (size_t end = text.size(), k = starts.size(); k-- > 0; end = starts[k])
        reversed += text.substr(starts[k], end - starts[k]);
    return reversed;
}
std::string fn_trim(const Args& a) {
    // Only blanks and tabs at the end go; leading ones stay. A text of nothing else becomes empty.
    size_t end = a[0].find_last_not_of(" \t");
    return end == std::string::npos ? std::string() : a[0].substr(0, end + 1);
}
std::string fn_upper(const Args& a) {
    std::string text = a[0];
    upper_text(text);
    return text;
}
std::string fn_lower(const Args& a) {
    std::string text = a[0];
    lower_text(text);
    return text;
}
std::string fn_ascii(const Args& a) {
    // Gives the first byte, not a code point; the unsigned cast keeps bytes above 127 from turning
    // negative. The empty text gives 0.
    return a[0].empty() ? "0" : number_text(static_cast<unsigned char>(a[0].front()));
}
std::string fn_chr(const Args& a) { return char_text(num(a[0])); }
std::string fn_sequal(const Args& a) { return truth(a[0] == a[1]); }
// Compares byte by byte, not as numbers: "10" is less than "9" here, while fn_less says the
// opposite.
std::string fn_sless(const Args& a) { return truth(a[0] < a[1]); }
std::string fn_sgreater(const Args& a) { return truth(a[0] > a[1]); }

// Letters compare without regard to case unless the current buffer has EXACT mode,
// as searching compares them.
bool chars_equal(unsigned char x, unsigned char y, bool exact) {
    if (exact) return x == y;
    // Both sides are brought to upper case, so it does not matter which of the two is the lower
    // case one.
    if (is_lower(x)) x = static_cast<unsigned char>(flip_case(x));
    if (is_lower(y)) y = static_cast<unsigned char>(flip_case(y));
    return x == y;
}
std::string fn_sindex(const Args& a) {
    const std::string& text = a[0];
    const std::string& pattern = a[1];
    const Window* cw = window_state.current_window;
    bool exact = cw && cw->buffer && (cw->buffer->modes & MD_EXACT);
    // The size test keeps text[i + j] within the text, and since i is below the size the
    // subtraction cannot wrap. "hello" and "ll" match at i = 2 and give 3. An empty pattern
    // matches at once and gives 1, but in an empty text the loop never starts and the answer is 0.
    for (size_t i = 0; i < text.size() && pattern.size() <= text.size() - i; ++i) {
        bool match = true;
        for (size_t j = 0; j < pattern.size() && match; ++j)
            match = chars_equal(text[i + j], pattern[j], exact);
        if (match) return number_text(static_cast<int32_t>(i + 1));
    }
    return "0";
}
// The first occurrence in b decides; a position that c lacks ends the result.
std::string fn_xlate(const Args& a) {
    const std::string &text = a[0], &from = a[1], &to = a[2];
    std::string result;
    // With text "abcd", from "bc" and to "x", a is kept and b becomes x; c is found at 1, past the
    // end of to, so the result is "ax" and d is never looked at.
    for (char c : text) {
        size_t at = from.find(c);
        if (at == std::string::npos) {
            result.push_back(c);
        } else if (at < to.size()) {
            result.push_back(to[at]);
        } else {
            break;
        }
    }
    return result;
}
// An empty first text changes nothing; an empty second one takes the first
// character out of the letters of that case.
std::string fn_slower(const Args& a) {
    if (!a[0].empty())
        set_lower_case_entry(static_cast<unsigned char>(a[0][0]),
                             a[1].empty() ? 0 : static_cast<unsigned char>(a[1][0]));
    return {};
}
std::string fn_supper(const Args& a) {
    if (!a[0].empty())
        set_upper_case_entry(static_cast<unsigned char>(a[0][0]),
                             a[1].empty() ? 0 : static_cast<unsigned char>(a[1][0]));
    return {};
}

// ---- the editor and the system
std::string fn_env(const Args& a) {
    const char* value = std::getenv(a[0].c_str());
    // An unset variable and an empty one both give the empty text. The null test is needed because
    // a std::string cannot be built from a null pointer.
    std::string text = value ? value : "";
    fit_value(text);
    return text;
}
std::string fn_exist(const Args& a) { return truth(file_exists(a[0])); }
std::string fn_find(const Args& a) { return find_on_path(a[0], true); }
std::string fn_bind(const Args& a) { return bound_name_of_key(a[0]); }
std::string fn_gtc(const Args&) { return key_name(get_command_key()); }
std::string fn_gtk(const Args&) { return char_text(read_key()); }
std::string fn_indirect(const Args& a) {
    // The argument was evaluated once when it was taken; this evaluates the result as a token
    // again. If %v holds "$name", the answer is that variable's value. If it holds a function
    // name, that function takes its arguments from the tokens that follow on the line.
    std::optional<std::string> value = evaluate_token(a[0]);
    return value ? *value : error();
}

// The mark of the current window, or none after the message.
const Window* window_with_mark(int32_t mark) {
    const Window* cw = window_state.current_window;
    // The range is tested before mark is used as an index. The window returned has that mark set,
    // so fn_mkcol and fn_mkline use its line without a test of their own.
    if (mark >= 0 && mark < NUM_MARKS && cw && cw->mark_line[mark]) return cw;
    write_message("No mark %d in this window", mark);
    return nullptr;
}
std::string fn_mkcol(const Args& a) {
    int32_t mark = num(a[0]);
    const Window* w = window_with_mark(mark);
    return w ? number_text(display_column(w->mark_line[mark], w->mark_offset[mark])) : "-1";
}
std::string fn_mkline(const Args& a) {
    int32_t mark = num(a[0]);
    const Window* w = window_with_mark(mark);
    return w ? number_text(line_number(w->buffer, w->mark_line[mark])) : "0";
}

// ---- other subsystems, through macro_services
std::string fn_abbrev(const Args& a) {
    return macro_services.abbreviation(a[0]).value_or(std::string());
}
std::string fn_group(const Args& a) {
    int32_t group = num(a[0]);
    // Checked before the call, so match_group gets only 0 to 9. A number outside gives the error
    // text, while a group without a value gives the empty text.
    if (group < 0 || group > 9) return error();
    return macro_services.match_group(group).value_or(std::string());
}
std::string fn_call(const Args& a) {
    Buffer* procedure = find_buffer("[" + a[0] + "]", false, 0);
    if (!procedure) return error();
    macro_services.execute_procedure(procedure);  // $rval whatever the status
    return macro_state.rval;
}

// A shorter name stays whole, so "or" is its own key.
constexpr std::string_view prefix(std::string_view name) { return name.substr(0, 3); }

}  // namespace

// The rows must stay sorted, because evaluate_function searches them by halves. The number is how
// many arguments it takes from the line before the call, so it must cover every a[i] the function
// reads. A new row also needs FUNCTION_COUNT raised and three first letters that no other row has.
constexpr std::array<FunctionEntry, FUNCTION_COUNT> function_table{{
    {"abbrev", 1, fn_abbrev},     {"abs", 1, fn_abs},           {"add", 2, fn_add},
    {"and", 2, fn_and},           {"ascii", 1, fn_ascii},       {"band", 2, fn_band},
    {"bind", 1, fn_bind},         {"bnot", 1, fn_bnot},         {"bor", 2, fn_bor},
    {"bxor", 2, fn_bxor},         {"call", 1, fn_call},         {"cat", 2, fn_cat},
    {"chr", 1, fn_chr},           {"divide", 2, fn_divide},     {"env", 1, fn_env},
    {"equal", 2, fn_equal},       {"exist", 1, fn_exist},       {"find", 1, fn_find},
    {"greater", 2, fn_greater},   {"group", 1, fn_group},       {"gtc", 0, fn_gtc},
    {"gtk", 0, fn_gtk},           {"indirect", 1, fn_indirect}, {"isnum", 1, fn_isnum},
    {"left", 2, fn_left},         {"length", 1, fn_length},     {"less", 2, fn_less},
    {"lower", 1, fn_lower},       {"mid", 3, fn_mid},           {"mkcol", 1, fn_mkcol},
    {"mkline", 1, fn_mkline},     {"modulo", 2, fn_modulo},     {"negate", 1, fn_negate},
    {"not", 1, fn_not},           {"or", 2, fn_or},             {"reverse", 1, fn_reverse},
    {"right", 2, fn_right},       {"rnd", 1, fn_rnd},           {"sequal", 2, fn_sequal},
    {"sgreater", 2, fn_sgreater}, {"sindex", 2, fn_sindex},     {"sless", 2, fn_sless},
    {"slower", 2, fn_slower},     {"subtract", 2, fn_subtract}, {"supper", 2, fn_supper},
    {"times", 2, fn_times},       {"trim", 1, fn_trim},         {"true", 1, fn_true},
    {"upper", 1, fn_upper},       {"xlate", 3, fn_xlate},
}};

namespace {

constexpr bool table_is_sound() {
    for (size_t i = 0; i < function_table.size(); ++i) {
        const FunctionEntry& e = function_table[i];
        // Evaluate_function fills the arguments by this count and calls compute without a test, so
        // a bad row has to stop the build here.
        if (e.arg_count < 0 || e.arg_count > 3 || !e.compute) return false;
        // Sorted by name and by the three letters a call is found by.
        if (i > 0 && !(prefix(function_table[i - 1].name) < prefix(e.name))) return false;
        if (i > 0 && !(function_table[i - 1].name < e.name)) return false;
    }
    return true;
}
static_assert(table_is_sound(), "function names sorted, distinct in three letters");

}  // namespace

std::string evaluate_function(std::string_view name) {
    std::string lowered(name);
    lower_text(lowered);
    // A view into lowered, which must therefore live as long as the search. "&SUBTRACT" and "&sub"
    // both look for "sub".
    std::string_view key = prefix(lowered);
    auto it = std::lower_bound(function_table.begin(), function_table.end(), key,
                               [](const FunctionEntry& e, std::string_view k) { return prefix(e.name) < k; });
    // The search gives the first row not below the key, which need not be a match: "ab" lands on
    // "abbrev", whose key is "abb", and is refused. An unknown name takes no arguments, so its
    // tokens stay on the line for the next reader.
    if (it == function_table.end() || prefix(it->name) != key) {
        write_message("%%No such function as '%s'", lowered);
        return error();
    }
    FunctionArgs args;
    // Arguments are taken left to right, and each may be a call itself. In "&add &times 2 3 4" the
    // first argument uses up "&times 2 3" and gives 6, the second is 4, and the sum is 10. The
    // first failure ends the call with the error text and leaves the later tokens unread.
    for (int i = 0; i < it->arg_count; ++i)
        if (next_argument(args[i], static_cast<int>(VALUE_MAX)) != TRUE) return error();
    std::string result = it->compute(args);
    // A result can be longer than its arguments, as when &cat joins two long texts, so it is cut
    // again.
    fit_value(result);
    return result;
}

int32_t random_number() {
    // Schrage's method: 16807 * seed mod (2^31 - 1) without overflow. The seed's
    // magnitude is used, so even -2147483648 stays in range; 64-bit for safety.
    constexpr int64_t modulus = 2147483647, q = 127773, r = 2836;
    int64_t seed = macro_state.seed;
    if (seed < 0) seed = -seed;
    // Modulus is 16807 * q + r, which lets the product be split into two small terms. A seed of
    // 127773 gives 0 - 2836, and adding the modulus makes it 2147480811.
    int64_t t = 16807 * (seed % q) - r * (seed / q);
    // Moves the result into 1 to 2147483647, so the cast below loses nothing.
    if (t <= 0) t += modulus;
    macro_state.seed = static_cast<int32_t>(t);
    return macro_state.seed;
}

void upper_text(std::string& text) {
    for (char& c : text) upper_case_char(&c);
}

// Each byte is changed in place, so the length stays the same. Function names go through here as
// well as the text of &lower, so both follow the same case rules.
void lower_text(std::string& text) {
    for (char& c : text) lower_case_char(&c);
}
