/*
 * Drives macro variables through the two steps an assignment takes: find_variable turns a name and
 * a scope into a reference, and assign_variable writes through it. Results are read back by plain
 * name or by evaluating an expression. The tests share macro_state, whose stack of frames decides
 * which variable a name means, so pushes, pops and resets between the steps matter.
 */
#include <gtest/gtest.h>

#include "top/editor.h"
#include "services/macro/editor_variables.h"
#include "services/macro/macro_helpers.h"
#include "services/macro/macro_state.h"
#include "services/macro/value.h"
#include "services/macro/variables.h"
#include "support/editor_fixture.h"

namespace {

class MacroVariablesTest : public EditorFixture {
protected:
    // The name is taken by value because find_variable needs a string it may rewrite, as it does
    // for "&ind". With the default scope a name that is not found yet is declared.
    int set(std::string name, std::string_view value, VariableScope scope = SCOPE_GLOBAL) {
        VariableRef ref = find_variable(name, scope);
        EXPECT_NE(ref.kind, VariableKind::none) << name;
        return assign_variable(ref, value);
    }
    // Takes the name without its "%", unlike set and macro_value_of.
    std::string value(std::string_view name) { return std::string(user_variable_value(name)); }
};

TEST_F(MacroVariablesTest, UnsetReadsErrorAndSetValuesAreUsedByExpressions) {
    EXPECT_EQ(value("a"), "ERROR");
    EXPECT_EQ(macro_value_of("%a"), "ERROR");
    std::string name = "%a";
    // SCOPE_LOOKUP finds without declaring, so the name is still unknown afterwards; SCOPE_GLOBAL
    // below creates the slot.
    VariableRef ref = find_variable(name, SCOPE_LOOKUP);
    EXPECT_EQ(ref.kind, VariableKind::none);

    // Declared without a value yet: still ERROR.
    name = "%a";
    ref = find_variable(name, SCOPE_GLOBAL);
    ASSERT_EQ(ref.kind, VariableKind::user);
    EXPECT_EQ(value("a"), "ERROR");
    EXPECT_EQ(assign_variable(ref, "5"), TRUE);
    EXPECT_EQ(macro_value_of("&add %a 1"), "6");
    EXPECT_EQ(find_variable(name, SCOPE_LOOKUP).kind, VariableKind::user);

    // "ERROR" is stored but the assignment answers FALSE.
    EXPECT_EQ(set("%a", "ERROR"), FALSE);
    EXPECT_EQ(value("a"), "ERROR");
    // An empty text is a real value, distinct from the "ERROR" of an unset variable.
    EXPECT_EQ(set("%a", ""), TRUE);
    EXPECT_EQ(macro_value_of("%a"), "");
}

TEST_F(MacroVariablesTest, NamesAreExactAndCutToSixteenCharacters) {
    // The first sixteen letters end at "p", so the name is kept as "abcdefghijklmnop". A lookup is
    // cut the same way, but a fifteen-letter name is a different one.
    EXPECT_EQ(set("%abcdefghijklmnopqrst", "long"), TRUE);
    EXPECT_EQ(value("abcdefghijklmnop"), "long");
    EXPECT_EQ(value("abcdefghijklmnopXYZ"), "long");  // the 17th on is not significant
    EXPECT_EQ(value("abcdefghijklmno"), "ERROR");
    EXPECT_EQ(set("%Case", "upper"), TRUE);
    EXPECT_EQ(value("case"), "ERROR");
    // A bare "%", a name without a prefix and a function name all answer none, even with a scope
    // that may declare.
    std::string empty = "%";
    EXPECT_EQ(find_variable(empty, SCOPE_GLOBAL).kind, VariableKind::none);
    std::string other = "plain";
    EXPECT_EQ(find_variable(other, SCOPE_GLOBAL).kind, VariableKind::none);
    std::string function = "&add";
    EXPECT_EQ(find_variable(function, SCOPE_GLOBAL).kind, VariableKind::none);
}

TEST_F(MacroVariablesTest, LocalsHideGlobalsUntilTheirFrameIsPopped) {
    set("%x", "global");
    push_variable_frame(nullptr, 2);
    // The new frame has room for two names but holds none yet, so the search goes on to the global
    // frame.
    EXPECT_EQ(value("x"), "global");  // outer frames are seen
    set("%x", "local", SCOPE_LOCAL);
    EXPECT_EQ(value("x"), "local");
    // global finds the nearest %x, here the local one.
    set("%x", "reset");
    EXPECT_EQ(value("x"), "reset");
    // Frame 0 is read directly because a lookup by name would stop at the local %x.
    EXPECT_EQ(macro_state.frames[0].slots[0].value, "global");
    pop_variable_frame();
    EXPECT_EQ(value("x"), "global");
    // The global frame is never popped.
    pop_variable_frame();
    EXPECT_EQ(value("x"), "global");
}

TEST_F(MacroVariablesTest, FullFramesRefuseNewNames) {
    // Uses up every global slot, with a distinct name for each.
    for (int i = 0; i < GLOBAL_SLOTS; ++i) EXPECT_EQ(set("%v" + std::to_string(i), "1"), TRUE);
    std::string one_more = "%overflow";
    EXPECT_EQ(find_variable(one_more, SCOPE_GLOBAL).kind, VariableKind::none);
    // A full frame still finds the names it holds, since they need no new slot. This name is among
    // them as long as GLOBAL_SLOTS is at least 512.
    std::string known = "%v511";
    EXPECT_EQ(find_variable(known, SCOPE_GLOBAL).kind, VariableKind::user);

    push_variable_frame(nullptr, 1);
    // Finding %p with SCOPE_LOCAL takes the single slot even though no value is assigned, so %q is
    // refused.
    std::string first = "%p", second = "%q";
    EXPECT_EQ(find_variable(first, SCOPE_LOCAL).kind, VariableKind::user);
    EXPECT_EQ(find_variable(second, SCOPE_LOCAL).kind, VariableKind::none);
    pop_variable_frame();
    // Empties the full global frame, so names set before it read "ERROR" again.
    init_variables();
    EXPECT_EQ(value("v0"), "ERROR");
}

// The name "&ind" consumes the token "%v" from the running line, evaluates it to "%w" and uses
// that as the name. The assignment therefore changes %w and leaves %v alone.
TEST_F(MacroVariablesTest, IndirectNamesTakeTheNextTokenOfTheLine) {
    set("%v", "%w");
    set("%w", "old");
    RunningLine line("%v 3");
    std::string name = "&indirect";  // cut to "&ind"
    VariableRef ref = find_variable(name, SCOPE_GLOBAL);
    ASSERT_EQ(ref.kind, VariableKind::user);
    EXPECT_EQ(name, "%w");
    std::string rest;
    // The lookup must have moved the line past "%v"; otherwise this would yield that token again
    // instead of "3".
    ASSERT_EQ(next_argument(rest, 127), TRUE);
    EXPECT_EQ(rest, "3");
    assign_variable(ref, rest);
    EXPECT_EQ(value("w"), "3");

    // At the end of the line the name is empty: no variable, and no endless turn.
    std::string at_end = "&ind";
    EXPECT_EQ(find_variable(at_end, SCOPE_GLOBAL).kind, VariableKind::none);
    std::string not_ind = "&inx";
    EXPECT_EQ(find_variable(not_ind, SCOPE_GLOBAL).kind, VariableKind::none);
}

TEST_F(MacroVariablesTest, EditorVariablesByExactName) {
    EXPECT_EQ(macro_value_of("$version"), "4.00");
    EXPECT_EQ(macro_value_of("$progname"), "OzminWrite");
    EXPECT_EQ(macro_value_of("$VERSION"), "ERROR");
    EXPECT_EQ(macro_value_of("$nosuch"), "ERROR");
    EXPECT_EQ(macro_value_of("$rval"), "0");
    EXPECT_EQ(macro_value_of("$status"), "TRUE");
    EXPECT_EQ(macro_value_of("$seed"), "1");

    // Read-only: accepted, unchanged.
    EXPECT_EQ(set("$version", "9"), TRUE);
    EXPECT_EQ(macro_value_of("$version"), "4.00");
    // The sign is dropped on assignment, so -77 reads back as 77.
    EXPECT_EQ(set("$seed", "-77"), TRUE);
    EXPECT_EQ(macro_value_of("$seed"), "77");
    EXPECT_EQ(set("$status", "FALSE"), TRUE);
    EXPECT_EQ(macro_value_of("$status"), "FALSE");
    // $rval keeps at most 127 characters; the other 73 are cut without a failure status.
    EXPECT_EQ(set("$rval", std::string(200, 'r')), TRUE);
    EXPECT_EQ(macro_value_of("$rval"), std::string(127, 'r'));

    std::string missing = "$nosuch";
    EXPECT_EQ(find_variable(missing, SCOPE_GLOBAL).kind, VariableKind::none);
}

// slot_count is the room in a frame and slots holds the names in use, so a fresh global frame has
// full room and an empty list.
TEST_F(MacroVariablesTest, AResetEditorHasOnlyAnEmptyGlobalFrame) {
    set("%kept", "1");
    push_variable_frame(nullptr, 3);
    editor_reset_state();
    ASSERT_EQ(macro_state.frames.size(), 1u);
    EXPECT_TRUE(macro_state.frames[0].slots.empty());
    EXPECT_EQ(macro_state.frames[0].slot_count, GLOBAL_SLOTS);
    EXPECT_EQ(value("kept"), "ERROR");
}

}  // namespace
