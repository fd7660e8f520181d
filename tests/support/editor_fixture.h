// A fresh editor on a 24x80 in-memory terminal for unit tests.
#pragma once
#include <gtest/gtest.h>

#include "support/session.h"

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override { start({}); }
    // Restarts with command-line arguments.
    void start(std::vector<std::string> args, int rows = 24, int columns = 80) {
        SessionOptions o;
        o.args = std::move(args);
        o.rows = rows;
        o.columns = columns;
        run_session(o);
    }
};
