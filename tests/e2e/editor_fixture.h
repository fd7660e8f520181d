// The real editor in a pseudo-terminal, for end-to-end tests: started, fed keys
// and stopped the same way in every suite.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "e2e/pty_session.h"

class PtyEditorFixture : public ::testing::Test {
protected:
    PtySession s;
    int answer_wait_ms = 1000;  // how long keys() waits for the first output
    // Starts the editor and waits until its first screen is drawn and still.
    void start(const PtyOptions& o = {}) {
        ASSERT_TRUE(pty_start(s, o));
        ASSERT_TRUE(pty_wait_for_text(s, "OzminWrite")) << pty_screen(s);
        ASSERT_TRUE(pty_wait_quiet(s)) << pty_screen(s);
    }
    void TearDown() override { pty_stop(s); }
    // Sends keys and waits for the answer: some output (up to answer_wait_ms, for
    // keys that draw nothing), then a pause in it.
    void keys(std::string_view bytes) {
        size_t before = s.output.size();
        pty_send(s, bytes);
        for (int i = 0; i < answer_wait_ms / 20 && s.output.size() == before; ++i) pty_pump(s, 20);
        pty_wait_quiet(s);
    }
    // The rows that hold a mode line.
    std::vector<int> mode_line_rows() {
        std::vector<int> rows;
        for (int r = 0; r < s.rows; ++r)
            if (pty_row(s, r).find("OzminWrite 4.00") != std::string::npos) rows.push_back(r);
        return rows;
    }
};
