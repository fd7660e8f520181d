// Random edits through the text primitives of the text model alone against a plain
// string model, with two views of the buffer; then undo step by step back to the
// starting text.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ground/status.h"
#include "text/kill_ring.h"
#include "text/line.h"
#include "text/undo.h"
#include "text_alone.h"

namespace {

// The buffer as text: every line followed by "\n"; the header line is the position
// just past the end.
struct Model {
    std::string text;

    // Characters inserted at pos: at the end of the buffer they make a new line.
    size_t insert(size_t pos, const std::string& s) {
        bool at_end = pos == text.size();
        size_t cursor = pos;
        for (char c : s) {
            if (c == '\n') {
                text.insert(cursor, 1, '\n');
                ++cursor;
                at_end = cursor == text.size();
            } else if (at_end) {
                text.insert(cursor, std::string(1, c) + "\n");
                ++cursor;
                at_end = false;
            } else {
                text.insert(cursor, 1, c);
                ++cursor;
            }
        }
        return cursor;
    }
    // Forward deletion; a non-empty last line keeps its line break. Returns the
    // deleted text; ok is FALSE when the end of the buffer stopped it.
    std::string delete_forward(size_t pos, long n, bool& ok) {
        std::string gone;
        ok = true;
        while (n > 0) {
            if (pos >= text.size()) {
                ok = false;
                break;
            }
            if (text[pos] == '\n' && pos + 1 == text.size() && pos > 0 && text[pos - 1] != '\n') break;
            gone += text[pos];
            text.erase(pos, 1);
            --n;
        }
        return gone;
    }
    // Backward deletion; from the end of the buffer the first step only moves onto
    // the last line (removing it when it is empty). Returns the new position.
    size_t delete_backward(size_t pos, long n, std::string& gone, bool& ok) {
        ok = true;
        while (n > 0) {
            if (pos == 0) {
                ok = false;
                break;
            }
            if (pos == text.size()) {
                bool empty_last = pos == 1 || text[pos - 2] == '\n';
                if (empty_last) {
                    gone.insert(0, 1, '\n');
                    text.erase(pos - 1, 1);
                }
                pos = empty_last ? text.size() : pos - 1;
                --n;
                continue;
            }
            gone.insert(0, 1, text[pos - 1]);
            text.erase(pos - 1, 1);
            --pos;
            --n;
        }
        return pos;
    }
};

size_t position_of(const Buffer* buffer, const Line* line, int32_t offset) {
    size_t pos = 0;
    const Line* header = buffer->header_line;
    for (const Line* l = header->next; l != line; l = l->next) {
        if (l == header) return SIZE_MAX;
        pos += static_cast<size_t>(l->used) + 1;
    }
    return pos + static_cast<size_t>(offset);
}

void place(View* w, const Model& m, size_t pos) {
    Line* header = w->buffer->header_line;
    Line* l = header->next;
    size_t start = 0;
    while (l != header && start + static_cast<size_t>(l->used) < pos) {
        start += static_cast<size_t>(l->used) + 1;
        l = l->next;
    }
    w->dot_line = l;
    w->dot_offset = l == header ? 0 : static_cast<int32_t>(pos - start);
    ASSERT_EQ(position_of(w->buffer, w->dot_line, w->dot_offset), pos) << m.text;
}

bool line_of_buffer(const Buffer* buffer, const Line* line) {
    const Line* header = buffer->header_line;
    if (line == header) return true;
    for (const Line* l = header->next; l != header; l = l->next)
        if (l == line) return true;
    return false;
}

// Line number (1-based, walking from the top) of a line of the buffer.
int walk_number(const Buffer* buffer, const Line* target) {
    int n = 1;
    for (const Line* l = buffer->header_line->next; l != buffer->header_line && l != target; l = l->next) ++n;
    return n;
}

void expect_valid(const View* w, const char* what) {
    const Buffer* buffer = w->buffer;
    ASSERT_TRUE(line_of_buffer(buffer, w->dot_line)) << what;
    EXPECT_GE(w->dot_offset, 0) << what;
    EXPECT_LE(w->dot_offset, w->dot_line->used) << what;
    if (w->dot_line == buffer->header_line) {
        EXPECT_EQ(w->dot_offset, 0) << what;
    }
    for (int i = 0; i < NUM_MARKS; ++i) {
        if (!w->mark_line[i]) continue;
        ASSERT_TRUE(line_of_buffer(buffer, w->mark_line[i])) << what << " mark " << i;
        EXPECT_LE(w->mark_offset[i], w->mark_line[i]->used) << what << " mark " << i;
    }
    EXPECT_TRUE(w->top_line == buffer->header_line || line_of_buffer(buffer, w->top_line)) << what;
    // The cached line number the undo records use must agree with a walk.
    EXPECT_EQ(line_number(w->buffer, w->dot_line), walk_number(buffer, w->dot_line)) << what;
}

std::string kill_as_text() {
    std::string k = kill_text();
    for (char& c : k)
        if (c == 0x0D) c = '\n';
    return k;
}

class TextPropertyAlone : public TextAlone, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(TextPropertyAlone, RandomEditsMatchTheModelAndUndoBack) {
    std::mt19937 rng(GetParam());
    auto pick = [&](size_t bound) { return std::uniform_int_distribution<size_t>(0, bound)(rng); };
    const std::string start_text = "alpha\nbeta gamma\n\ndelta\n";
    set_text("alpha\nbeta gamma\n\ndelta");
    Model m{start_text};
    ASSERT_EQ(text(), m.text);

    View* first = &a;
    View* second = &b;
    std::vector<View*> views{first, second};
    for (View* w : views) place(w, m, pick(m.text.size()));
    std::vector<std::string> snapshots;
    std::string killed;

    for (int step = 0; step < 800; ++step) {
        View* w = views[pick(1)];
        text_state.current_view = w;
        size_t pos = pick(m.text.size());
        place(w, m, pos);
        // Marks of both views somewhere in the text.
        for (View* x : views) {
            size_t mp = pick(m.text.size());
            Line* dl = x->dot_line;
            int32_t dof = x->dot_offset;
            place(x, m, mp);
            x->mark_line[step % NUM_MARKS] = x->dot_line;
            x->mark_offset[step % NUM_MARKS] = x->dot_offset;
            x->dot_line = dl;
            x->dot_offset = dof;
        }
        std::string before = m.text;
        record_undo_char(UNDO_CMND, 0, 0);
        int op = static_cast<int>(pick(11));
        std::string what = "step " + std::to_string(step) + " op " + std::to_string(op) + " at " +
                           std::to_string(pos) + " in \"" + before + "\"";
        size_t expect_pos = pos;
        int status = TRUE, expect_status = TRUE;
        switch (op) {
        case 0: {  // typing
            int n = static_cast<int>(1 + pick(3));
            char c = static_cast<char>('a' + pick(25));
            status = insert_chars(n, c);
            expect_pos = m.insert(pos, std::string(static_cast<size_t>(n), c));
            break;
        }
        case 1:
            status = insert_newline();
            expect_pos = m.insert(pos, "\n");
            break;
        case 2:
        case 3: {  // forward deletion, with or without kill
            long n = static_cast<long>(1 + pick(8));
            bool kill = op == 3;
            if (kill) kill_clear();
            status = delete_chars(n, kill);
            bool ok;
            std::string gone = m.delete_forward(pos, n, ok);
            expect_status = ok ? TRUE : FALSE;
            if (kill) killed = gone;
            break;
        }
        case 4:
        case 5: {  // backward deletion
            long n = static_cast<long>(1 + pick(8));
            bool kill = op == 5;
            if (kill) kill_clear();
            status = delete_chars(-n, kill);
            bool ok;
            std::string gone;
            expect_pos = m.delete_backward(pos, n, gone, ok);
            expect_status = ok ? TRUE : FALSE;
            if (kill) killed = gone;
            break;
        }
        case 6: {  // join with the next line
            status = delete_newline();
            if (pos == m.text.size()) {
                expect_status = FALSE;
                break;
            }
            size_t eol = m.text.find('\n', pos);
            bool last = eol + 1 == m.text.size();
            if (!last) m.text.erase(eol, 1);
            else if (eol == pos && (pos == 0 || m.text[pos - 1] == '\n')) m.text.erase(eol, 1);
            break;
        }
        case 7:
        case 8: {  // yank, once or several times
            if (kill_empty()) break;
            ASSERT_EQ(kill_as_text(), killed) << what;
            int n = op == 7 ? 1 : static_cast<int>(2 + pick(1));
            // Yanking as the text model sees it: the kill's text inserted n times.
            std::string all, kill = kill_text();
            for (int i = 0; i < n && status == TRUE; ++i) status = insert_string(kill);
            for (int i = 0; i < n; ++i) all += killed;
            expect_pos = m.insert(pos, all);
            break;
        }
        case 9: {  // typing over the text
            char c = static_cast<char>('A' + pick(25));
            status = overwrite_char(c);
            if (pos < m.text.size() && m.text[pos] != '\n') {
                m.text[pos] = c;
                expect_pos = pos + 1;
            } else {
                expect_pos = m.insert(pos, std::string(1, c));
            }
            break;
        }
        case 10: {  // a long run typed at once: the line moves to a larger block
            int n = static_cast<int>(20 + pick(180));
            char c = static_cast<char>('a' + pick(25));
            status = insert_chars(n, c);
            expect_pos = m.insert(pos, std::string(static_cast<size_t>(n), c));
            break;
        }
        default: {  // insert_string with line breaks
            std::string s = pick(1) ? "x\ry" : "\rpq\r";
            status = insert_string(s);
            std::string t = s;
            for (char& c : t)
                if (c == '\r') c = '\n';
            expect_pos = m.insert(pos, t);
            break;
        }
        }
        ASSERT_EQ(text(), m.text) << what;
        EXPECT_EQ(status, expect_status) << what;
        EXPECT_EQ(position_of(buffer, w->dot_line, w->dot_offset), expect_pos) << what;
        for (View* x : views) expect_valid(x, what.c_str());
        if (::testing::Test::HasFailure()) return;
        UndoRecord* top = buffer->undo_list;
        if (top && top->kind != UNDO_CMND) snapshots.push_back(before);
        else ASSERT_EQ(m.text, before) << what << ": changed without an undo record";
    }

    // Undo one step at a time: each restores the text before its step exactly.
    text_state.current_view = first;
    while (!snapshots.empty()) {
        ASSERT_NE(buffer->undo_list, nullptr);
        ASSERT_EQ(undo_command(buffer), TRUE) << "steps left " << snapshots.size();
        ASSERT_EQ(text(), snapshots.back()) << "steps left " << snapshots.size();
        snapshots.pop_back();
        for (View* x : views) expect_valid(x, "undo");
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_EQ(text(), start_text);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TextPropertyAlone, ::testing::Values(1u, 2u, 3u, 17u, 99u, 4242u, 31337u, 90210u));

}  // namespace
