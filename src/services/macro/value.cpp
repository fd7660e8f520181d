// The conversions between macro values and numbers and truth values.
#include "services/macro/value.h"

#include <charconv>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

size_t skip_blanks(std::string_view text, size_t i) {
    while (i < text.size() && is_blank(text[i])) ++i;
    return i;
}

}  // namespace

int32_t to_number(std::string_view text) {
    size_t i = skip_blanks(text, 0);
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    // Tested after the minus, not instead of it: "-+5" gives -5, while "+-5" gives 0 because the
    // digit loop stops at the "-".
    if (i < text.size() && text[i] == '+') ++i;
    // Unsigned arithmetic wraps without undefined behaviour; the cast back to a
    // signed 32-bit number is modular too.
    uint32_t value = 0;
    for (; i < text.size() && is_digit(text[i]); ++i)
        value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

std::string number_text(int32_t n) {
    // The longest result, "-2147483648", takes 11 characters, so to_chars cannot run out of room
    // and its error code needs no check.
    char digits[12];
    auto result = std::to_chars(digits, digits + sizeof digits, n);
    return std::string(digits, result.ptr);
}

bool to_truth(std::string_view text) {
    // Just the first letter counts, and in upper case: "Fox" is false, but "true" goes on to
    // to_number, has no digits and so is false.
    if (!text.empty() && text.front() == 'F') return false;
    if (!text.empty() && text.front() == 'T') return true;
    return to_number(text) != 0;
}

std::string_view truth_text(bool flag) { return flag ? TRUE_TEXT : FALSE_TEXT; }

// A fraction passes although to_number stops at the point: "1.5" is a number here and reads as 1.
// Empty text passes too, as no digit is required.
bool is_number(std::string_view text) {
    size_t i = skip_blanks(text, 0);
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] == '.') {
            if (point) return false;
            point = true;
        } else if (!is_digit(text[i])) {
            break;
        }
    }
    return skip_blanks(text, i) == text.size();
}

// The result points into the caller's characters, so it must not outlive them.
std::string_view value_cut(std::string_view text) { return text.substr(0, VALUE_MAX); }
