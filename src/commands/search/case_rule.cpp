// The case rule of searching: letters compare without regard to case unless the
// current buffer has EXACT mode.
#include "services/editing/case_tables.h"
#include "commands/search/buffer_cursor.h"
#include "commands/search/search.h"
#include "text/buffer.h"

namespace {

bool exact_mode() {
    const Buffer* b = text_state.current_buffer;
    return b && (b->modes & MD_EXACT);
}

int upper_form(int c) { return is_lower(c) ? flip_case(c) : c; }

}  // namespace

bool chars_equal(int a, int b) {
    a &= 0xFF;
    b &= 0xFF;
    if (exact_mode()) return a == b;
    return upper_form(a) == upper_form(b);
}

CaseFold current_case_fold() {
    CaseFold f;
    bool exact = exact_mode();
    for (int c = 0; c < 256; ++c) f.fold[c] = static_cast<unsigned char>(exact ? c : upper_form(c));
    return f;
}
