// The text model alone: a fixture with a buffer and two views of it, and what the
// stand-in message line last showed.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text/buffer.h"
#include "text/view.h"

// The text of the last message written (its format with the arguments put in).
extern std::string last_message;

// One step of undo as the undo command takes it: back to the previous boundary.
int undo_command(Buffer* buffer);

class TextAlone : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Line k (1-based); the header line past the end.
    Line* line_at(int k) const;
    // The dot of the current view `a`.
    void place_dot(int line, int32_t offset);
    std::string text() const { return buffer_text(buffer); }
    // The buffer holds `text` ("\n" between lines) with no undo history and unchanged;
    // every view starts at its first line, no mark set.
    void set_text(std::string_view text);
    // Line number (1-based, walking from the top) of a line of the buffer.
    int walk_number(const Line* target) const;

    Buffer* buffer = nullptr;
    View a;  // the current view: the primitives edit at its dot
    View b;  // another view of the same buffer
};
