// Random edits through the text primitives against a plain string model, with two
// windows on the buffer; then undo step by step back to the starting text.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "commands/editing_commands.h"
#include "support/editor_fixture.h"
#include "text/kill_ring.h"
#include "text/undo.h"
#include "text_helpers.h"

namespace {

// The buffer as text: every line followed by "\n"; the header line is the position
// just past the end.
struct Model {
    // Either empty or ending in "\n". Positions run from 0 to text.size(): in "ab\n", 2 is the end
    // of the line and 3 is the header line.
    std::string text;

    // Characters inserted at pos: at the end of the buffer they make a new line.
    size_t insert(size_t pos, const std::string& s) {
        // At the end of the buffer the first ordinary character brings its own line break and
        // later ones go in before it. Inserting "xx" at 2 in "a\n" gives "a\nx\n", then "a\nxx\n",
        // and returns 4.
        bool at_end = pos == text.size();
        size_t cursor = pos;
        for (char c : s) {
            if (c == '\n') {
                text.insert(cursor, 1, '\n');
                ++cursor;
                // A break put in at the very end leaves the cursor at the end again, so the next
                // character must make yet another line; a break inside the text has the old
                // remainder after it.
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
            // Stopping at the last break is no failure, even with part of n left. Deleting 5 from
            // position 1 of "ab\n" removes "b", leaves "a\n" and keeps ok true. An empty last line
            // is not held back: its break is deleted like any character.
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
                // The last line is empty when the break at pos - 1 follows another break or is the
                // whole text. The test for pos == 1 comes first because pos - 2 would otherwise
                // wrap around.
                bool empty_last = pos == 1 || text[pos - 2] == '\n';
                if (empty_last) {
                    gone.insert(0, 1, '\n');
                    text.erase(pos - 1, 1);
                }
                // From the end of "ab\n" the step moves from 3 to 2 and deletes nothing. From the
                // end of "ab\n\n" it removes the empty line and stays at the new end, 3. Either
                // way one of the n steps is spent.
                pos = empty_last ? text.size() : pos - 1;
                --n;
                continue;
            }
            // Deleting backward meets the characters in reverse, so each goes to the front and
            // gone reads in text order, as the kill does.
            gone.insert(0, 1, text[pos - 1]);
            text.erase(pos - 1, 1);
            --pos;
            --n;
        }
        return pos;
    }
};

// Turns a line and offset into a model position, counting one extra per line for its break. The
// header line gives the length of the whole text, since the loop stops on it before the check
// inside; a line not in the ring gives SIZE_MAX.
size_t position_of(const Line* line, int32_t offset) {
    size_t pos = 0;
    const Line* header = cur_buffer()->header_line;
    for (const Line* l = header->next; l != line; l = l->next) {
        if (l == header) return SIZE_MAX;
        pos += static_cast<size_t>(l->used) + 1;
    }
    return pos + static_cast<size_t>(offset);
}

void place(Window* w, const Model& m, size_t pos) {
    Line* header = cur_buffer()->header_line;
    Line* l = header->next;
    size_t start = 0;
    while (l != header && start + static_cast<size_t>(l->used) < pos) {
        start += static_cast<size_t>(l->used) + 1;
        l = l->next;
    }
    w->dot_line = l;
    w->dot_offset = l == header ? 0 : static_cast<int32_t>(pos - start);
    ASSERT_EQ(position_of(w->dot_line, w->dot_offset), pos) << m.text;
}

bool line_of_buffer(const Line* line) {
    // Only addresses are compared and nothing is read through the argument, so a pointer left on a
    // removed line is reported, not followed.
    const Line* header = cur_buffer()->header_line;
    if (line == header) return true;
    for (const Line* l = header->next; l != header; l = l->next)
        if (l == line) return true;
    return false;
}

void expect_valid(const Window* w, const char* what) {
    // Must be fatal, because the checks after it read dot_line->used.
    ASSERT_TRUE(line_of_buffer(w->dot_line)) << what;
    EXPECT_GE(w->dot_offset, 0) << what;
    EXPECT_LE(w->dot_offset, w->dot_line->used) << what;
    if (w->dot_line == cur_buffer()->header_line) {
        EXPECT_EQ(w->dot_offset, 0) << what;
    }
    for (int i = 0; i < NUM_MARKS; ++i) {
        if (!w->mark_line[i]) continue;
        ASSERT_TRUE(line_of_buffer(w->mark_line[i])) << what << " mark " << i;
        EXPECT_LE(w->mark_offset[i], w->mark_line[i]->used) << what << " mark " << i;
    }
    EXPECT_TRUE(w->top_line == cur_buffer()->header_line || line_of_buffer(w->top_line)) << what;
    // The cached line number the undo records use must agree with a walk.
    EXPECT_EQ(line_number(cur_buffer(), w->dot_line), walk_number(w->dot_line)) << what;
}

// The kill holds line breaks as 0x0D, the model as "\n"; this makes the two comparable.
std::string kill_as_text() {
    std::string k = kill_text();
    for (char& c : k)
        if (c == 0x0D) c = '\n';
    return k;
}

class TextPropertyTest : public EditorFixture, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(TextPropertyTest, RandomEditsMatchTheModelAndUndoBack) {
    std::mt19937 rng(GetParam());
    // The bound is included: pick(1) gives 0 or 1, pick(11) one of the twelve operations, and
    // pick(m.text.size()) can give the end of the buffer.
    auto pick = [&](size_t bound) { return std::uniform_int_distribution<size_t>(0, bound)(rng); };
    const std::string start_text = "alpha\nbeta gamma\n\ndelta\n";
    set_current_text("alpha\nbeta gamma\n\ndelta");
    discard_undo(cur_buffer());
    Model m{start_text};
    ASSERT_EQ(current_text(), m.text);

    Window* first = cur_window();
    Window* second = split_for_second_window();
    ASSERT_NE(second, nullptr);
    select_window(first);
    std::vector<Window*> windows{first, second};
    for (Window* w : windows) place(w, m, pick(m.text.size()));
    std::vector<std::string> snapshots;
    std::string killed;

    for (int step = 0; step < 800; ++step) {
        Window* w = windows[pick(1)];
        select_window(w);
        size_t pos = pick(m.text.size());
        place(w, m, pos);
        // Marks of both windows somewhere in the text.
        for (Window* x : windows) {
            // place() works by moving the window's dot, so the dot is put aside and restored once
            // its position has been copied to the mark. The slots are filled in turn, so marks
            // from earlier steps have to survive the edits in between.
            Window* saved = window_state.current_window;
            select_window(x);
            size_t mp = pick(m.text.size());
            Line* dl = x->dot_line;
            int32_t dof = x->dot_offset;
            place(x, m, mp);
            x->mark_line[step % NUM_MARKS] = x->dot_line;
            x->mark_offset[step % NUM_MARKS] = x->dot_offset;
            x->dot_line = dl;
            x->dot_offset = dof;
            select_window(saved);
        }
        std::string before = m.text;
        // One boundary per step makes a single undo take back exactly one step, which the loop at
        // the end counts on.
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
            // Emptying the kill first means it holds this deletion alone, so it can be compared
            // with killed when a later step yanks.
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
            // On the last line there is nothing to join, and its break goes only if the line is
            // empty: "a\n\n" at 2 becomes "a\n", while "ab\n" at 1 stays as it is. The command is
            // expected to return TRUE in both cases.
            if (!last) m.text.erase(eol, 1);
            else if (eol == pos && (pos == 0 || m.text[pos - 1] == '\n')) m.text.erase(eol, 1);
            break;
        }
        case 7:
        case 8: {  // yank, once or several times
            if (kill_empty()) break;
            ASSERT_EQ(kill_as_text(), killed) << what;
            int n = op == 7 ? 1 : static_cast<int>(2 + pick(1));
            status = cmd_yank(TRUE, n);
            std::string all;
            for (int i = 0; i < n; ++i) all += killed;
            expect_pos = m.insert(pos, all);
            break;
        }
        case 9: {  // typing over the text
            char c = static_cast<char>('A' + pick(25));
            status = overwrite_char(c);
            // At a line break or at the end of the buffer there is no character to replace, so the
            // model inserts.
            if (pos < m.text.size() && m.text[pos] != '\n') {
                m.text[pos] = c;
                expect_pos = pos + 1;
            } else {
                expect_pos = m.insert(pos, std::string(1, c));
            }
            break;
        }
        case 10: {  // assigning $line: the dot line is replaced
            status = replace_current_line("new");
            if (pos == m.text.size()) {
                expect_status = FALSE;
                break;
            }
            size_t start = m.text.rfind('\n', pos == 0 ? 0 : pos - 1);
            // Finds the start of the line holding pos. In "ab\ncd\n", position 4 finds the break
            // at 2 and gives 3; position 3 has a break right before it and is itself the start;
            // position 1 finds no break and gives 0.
            start = pos == 0 || start == std::string::npos ? 0 : (m.text[pos - 1] == '\n' ? pos : start + 1);
            size_t eol = m.text.find('\n', pos);
            // The replaced line is expected in the kill together with its break, so a yank in a
            // later step brings back both.
            killed = m.text.substr(start, eol - start + 1);
            m.text.replace(start, eol - start, "new");
            // SIZE_MAX marks the dot's position as not compared for this operation; expect_valid
            // still checks that it lies in the text.
            expect_pos = SIZE_MAX;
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
        ASSERT_EQ(current_text(), m.text) << what;
        EXPECT_EQ(status, expect_status) << what;
        if (expect_pos != SIZE_MAX) {
            EXPECT_EQ(position_of(w->dot_line, w->dot_offset), expect_pos) << what;
        }
        for (Window* x : windows) expect_valid(x, what.c_str());
        // A fatal assertion inside expect_valid leaves only that helper, so the test itself has to
        // stop here.
        if (::testing::Test::HasFailure()) return;
        // A record other than a boundary on top means the step changed something, and the text
        // before it becomes an undo target. With a boundary on top there is nothing to undo, so
        // the text must be unchanged.
        UndoRecord* top = cur_buffer()->undo_list;
        if (top && top->kind != UNDO_CMND) snapshots.push_back(before);
        else ASSERT_EQ(m.text, before) << what << ": changed without an undo record";
    }

    // Undo one step at a time: each restores the text before its step exactly.
    select_window(first);
    // Snapshots come off newest first, in the order undo works. Steps without a change saved none,
    // so one undo has to pass over the boundaries they left and reach the next real change.
    while (!snapshots.empty()) {
        ASSERT_NE(cur_buffer()->undo_list, nullptr);
        ASSERT_EQ(cmd_undo(FALSE, 1), TRUE) << "steps left " << snapshots.size();
        ASSERT_EQ(current_text(), snapshots.back()) << "steps left " << snapshots.size();
        snapshots.pop_back();
        for (Window* x : windows) expect_valid(x, "undo");
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_EQ(current_text(), start_text);
}

// Each seed is one run that can be repeated with the same standard library; how
// uniform_int_distribution maps the generator's numbers is left to the library.
INSTANTIATE_TEST_SUITE_P(Seeds, TextPropertyTest, ::testing::Values(1u, 2u, 3u, 17u, 99u, 4242u, 31337u, 90210u));

}  // namespace
