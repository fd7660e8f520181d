// Character case tables: every case conversion in the editor goes through them.
#pragma once
#include <array>

// The ASCII letters: a..z map to A..Z and back.
constexpr std::array<unsigned char, 256> ascii_case_map(int from, int to) {
    std::array<unsigned char, 256> map{};
    for (int c = 0; c < 26; ++c) map[from + c] = static_cast<unsigned char>(to + c);
    return map;
}

struct CaseTables {
    // Non-zero: a lower-case letter, mapped to its upper case.
    std::array<unsigned char, 256> lower_to_upper = ascii_case_map('a', 'A');
    // Non-zero: an upper-case letter, mapped to its lower case.
    std::array<unsigned char, 256> upper_to_lower = ascii_case_map('A', 'a');
};
extern CaseTables& case_tables;  // in the editor record (top/editor_record.h)

// Back to the ASCII letters alone.
void init_case_tables();
void set_lower_case_entry(int c, int value);
void set_upper_case_entry(int c, int value);
bool is_lower(int c);
bool is_upper(int c);
bool is_letter(int c);
int flip_case(int c);
int to_upper(int c);
int to_lower(int c);
void upper_case_char(char* p);
void lower_case_char(char* p);
