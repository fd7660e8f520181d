/*
 * Answers case questions and conversions from two 256-entry tables, where a zero entry means the
 * byte has no such case; a negative char and its unsigned value reach the same entry.
 */
#include "services/editing/case_tables.h"

namespace {

// Bytes arrive both as unsigned values and as (possibly negative) chars; anything
// outside a byte's range is not a character and has no case.
bool is_byte(int c) { return c >= -128 && c <= 255; }
unsigned char byte_of(int c) { return static_cast<unsigned char>(c & 0xFF); }

}  // namespace

void init_case_tables() { case_tables = CaseTables{}; }

// Sets one direction only: the way back needs set_upper_case_entry too, and a value of 0 stops c
// from being lower case.
void set_lower_case_entry(int c, int value) { case_tables.lower_to_upper[byte_of(c)] = byte_of(value); }

void set_upper_case_entry(int c, int value) { case_tables.upper_to_lower[byte_of(c)] = byte_of(value); }

bool is_lower(int c) { return is_byte(c) && case_tables.lower_to_upper[byte_of(c)] != 0; }

bool is_upper(int c) { return is_byte(c) && case_tables.upper_to_lower[byte_of(c)] != 0; }

bool is_letter(int c) { return is_lower(c) || is_upper(c); }

int flip_case(int c) {
    if (is_lower(c)) return case_tables.lower_to_upper[byte_of(c)];
    if (is_upper(c)) return case_tables.upper_to_lower[byte_of(c)];
    return c;
}

// A byte without a lower-case entry still comes back as 0 to 255, so -23 gives 233, whereas
// flip_case returns a caseless value unchanged.
int to_upper(int c) {
    if (!is_byte(c)) return c;
    return is_lower(c) ? case_tables.lower_to_upper[byte_of(c)] : byte_of(c);
}

int to_lower(int c) {
    if (!is_byte(c)) return c;
    return is_upper(c) ? case_tables.upper_to_lower[byte_of(c)] : byte_of(c);
}

void upper_case_char(char* p) {
    if (is_lower(*p)) *p = static_cast<char>(case_tables.lower_to_upper[byte_of(*p)]);
}

void lower_case_char(char* p) {
    if (is_upper(*p)) *p = static_cast<char>(case_tables.upper_to_lower[byte_of(*p)]);
}
