// Line-oriented file access, one file open at a time, and the text cipher.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

enum FileStatus { FILE_OK = 0, FILE_NOT_FOUND = 1, FILE_END = 2, FILE_ERROR = 3,
                  FILE_NO_MEMORY = 4 };

struct FileState {
    std::string lterm;          // $lterm: line end written; empty = LF
    bool ssave = true;          // $ssave: safe save
    bool newscreen = false;     // $newscreen
    bool crypt_active = false;  // the file being transferred is enciphered
    uint32_t crypt_state = 0;   // cipher state
    int crypt_position = 0;     // cipher position counter
};
extern FileState file_state;

FileStatus file_open_read(const std::string& name);
FileStatus file_open_write(const std::string& name, std::string_view mode);
FileStatus file_close();
FileStatus file_put_line(const char* text, int32_t length);
// On FILE_OK `line` and `length` describe the line read (valid until the next call).
FileStatus file_get_line(const char*& line, int32_t& length);
bool file_exists(const std::string& name);
// Closes any open file and frees the line buffer (state reset).
void file_io_reset();

void crypt_text(char* text, int32_t length);
void crypt_reset();
int prepare_encryption();
// Stores a typed key in its enciphered form (set-encryption-key and "-k").
std::string encipher_key(std::string_view typed);
int cmd_set_encryption_key(int f, int n);
