#include <string>

#include "ground/assertion.h"
#include "support/editor_fixture.h"

namespace {

using Assertion = EditorFixture;

TEST_F(Assertion, AHoldingConditionPassesQuietly) {
    int evaluated = 0;
    EXPECT_TRUE(OZMIN_ASSERT(++evaluated == 1));
    EXPECT_EQ(evaluated, 1);  // evaluated once, in every build
    EXPECT_EQ(message_line(), "");
}

TEST_F(Assertion, ABrokenOneNamesItsFileAndLine) {
#ifdef NDEBUG
    // Release: the caller's safe way out runs, and the message line says where.
    int line = __LINE__ + 1;
    EXPECT_FALSE(OZMIN_ASSERT(1 + 1 == 3));
    EXPECT_EQ(message_line(), "%Internal error at assertion_test.cpp:" + std::to_string(line));
#else
    EXPECT_DEATH((void)OZMIN_ASSERT(1 + 1 == 3), "assertion_test\\.cpp:[0-9]+: assertion failed: 1 \\+ 1 == 3");
#endif
}

}  // namespace
