// The real editor in a pseudo-terminal, for end-to-end tests: started, fed keys
// and stopped the same way in every suite.
#pragma once
#include <gtest/gtest.h>

#include <string_view>

#include "e2e/pty_session.h"

class PtyEditorFixture : public ::testing::Test {
protected:
    PtySession s;
    // Starts the editor and waits until its first screen is drawn and still.
    void start(const PtyOptions& o = {}) {
        ASSERT_TRUE(pty_start(s, o));
        ASSERT_TRUE(pty_wait_for_text(s, "OzminWrite")) << pty_screen(s);
        ASSERT_TRUE(pty_wait_quiet(s)) << pty_screen(s);
    }
    void TearDown() override { pty_stop(s); }
    // Sends keys and waits for the answer: some output (up to a second, for keys
    // that draw nothing), then a pause in it.
    void keys(std::string_view bytes) {
        size_t before = s.output.size();
        pty_send(s, bytes);
        for (int i = 0; i < 50 && s.output.size() == before; ++i) pty_pump(s, 20);
        pty_wait_quiet(s);
    }
};
