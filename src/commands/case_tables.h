// Character case tables: every case conversion in the editor goes through them.
#pragma once
#include <array>

struct CaseTables {
    std::array<unsigned char, 256> lower_to_upper{};  // non-zero: a lower-case letter
    std::array<unsigned char, 256> upper_to_lower{};  // non-zero: an upper-case letter
};
extern CaseTables case_tables;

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
