// What the fuzz targets share: a scratch directory (in memory where /dev/shm exists)
// that is also HOME and TMPDIR, and an editor started once on the
// in-memory terminal whose key reads, past the script, are the abort key.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/drivers/memory_terminal.h"
#include "support/session.h"

inline const std::string& fuzz_directory() {
    static const std::string dir = [] {
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string tpl = base + "/ozmin-fuzz-XXXXXX";
        if (!mkdtemp(tpl.data())) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        setenv("HOME", tpl.c_str(), 1);
        setenv("TMPDIR", tpl.c_str(), 1);
        return tpl;
    }();
    return dir;
}

// Starts an editor (restricted: no file or shell commands) with the given arguments.
inline void fuzz_start_editor(std::vector<std::string> args = {}) {
    fuzz_directory();
    SessionOptions o;
    o.args = {"-r"};
    o.args.insert(o.args.end(), args.begin(), args.end());
    run_session(o);
    // Prompts are answered by the abort key from here on.
    memory_terminal.on_script_end = nullptr;
}

// Before each input: no script, the count of reads past it back to zero.
inline void fuzz_no_keys() {
    memory_terminal.script.clear();
    memory_terminal.script_pos = 0;
    memory_terminal.extra_reads = 0;
}
