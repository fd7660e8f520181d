// The pre-scan of an execution: the buffer's lines are copied once, and every
// !while, !break and !endwhile is paired before any line runs, so a loop jumps in
// one step and a malformed loop is refused before it can change anything.
#include <new>

#include "top/macro/interpreter.h"
#include "text/buffer.h"
#include "text/line.h"

namespace {

enum class BlockKind { loop, exit };  // a !while, a !break

struct OpenBlock {
    size_t start;  // the line of the !while or !break
    BlockKind kind;
};

void take_snapshot(MacroExecution& ex) {
    Buffer* b = ex.buffer;
    size_t total = 0, count = 0;
    for (Line* l = b->header_line->next; l != b->header_line; l = l->next) {
        total += static_cast<size_t>(l->used);
        ++count;
    }
    ex.text.reserve(total);
    std::vector<size_t> ends;
    ends.reserve(count);
    for (Line* l = b->header_line->next; l != b->header_line; l = l->next) {
        ex.text += l->view();
        ends.push_back(ex.text.size());
    }
    ex.lines.reserve(count);
    size_t from = 0;
    for (size_t end : ends) {
        ex.lines.push_back(std::string_view(ex.text).substr(from, end - from));
        from = end;
    }
    // A file saved with a UTF-8 byte-order mark starts with it; it is no part of the
    // first command.
    constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
    if (!ex.lines.empty() && ex.lines.front().starts_with(byte_order_mark))
        ex.lines.front().remove_prefix(byte_order_mark.size());
}

bool pair_loops(MacroExecution& ex) {
    ex.partner.assign(ex.lines.size(), -1);
    std::vector<OpenBlock> open;
    bool skipping_stored = false;  // inside store-procedure ... !endm
    for (size_t i = 0; i < ex.lines.size(); ++i) {
        std::string_view t = skip_leading_blanks(ex.lines[i]);
        if (t.empty()) continue;
        int line_number = static_cast<int>(i + 1);
        if (skipping_stored) {
            if (t.starts_with("!endm")) skipping_stored = false;
        } else if (t.starts_with("store-procedure")) {
            skipping_stored = true;
        } else if (t.starts_with("local")) {
            ++ex.local_count;
        } else if (t.starts_with("!wh")) {
            open.push_back({i, BlockKind::loop});
        } else if (t.starts_with("!br")) {
            if (open.empty()) {
                report_macro_error("%%!BREAK outside of any !WHILE loop", ex.buffer, line_number);
                return false;
            }
            open.push_back({i, BlockKind::exit});
        } else if (t.starts_with("!endw")) {
            if (open.empty()) {
                report_macro_error("%%!ENDWHILE with no preceding !WHILE", ex.buffer, line_number);
                return false;
            }
            // Closes the !break lines above its !while, then the !while.
            while (!open.empty()) {
                OpenBlock block = open.back();
                open.pop_back();
                ex.partner[block.start] = static_cast<int32_t>(i);
                if (block.kind == BlockKind::loop) {
                    ex.partner[i] = static_cast<int32_t>(block.start);
                    break;
                }
            }
        }
    }
    if (!open.empty()) {
        report_macro_error("%%!WHILE with no matching !ENDWHILE", ex.buffer,
                           static_cast<int>(ex.lines.size() + 1));
        return false;
    }
    return true;
}

}  // namespace

std::string_view skip_leading_blanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    return text.substr(i);
}

bool scan_macro_buffer(MacroExecution& ex) {
    try {
        take_snapshot(ex);
    } catch (const std::bad_alloc&) {
        report_macro_error("%%Out of Memory during macro execution", ex.buffer, 1);
        return false;
    }
    try {
        return pair_loops(ex);
    } catch (const std::bad_alloc&) {
        report_macro_error("%%Out of memory during while scan", ex.buffer, 1);
        return false;
    }
}
