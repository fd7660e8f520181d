// OZMIN_ASSERT(condition): a check of something the code itself guarantees, written
// where a broken guarantee would otherwise be a silent fault:
//     if (!OZMIN_ASSERT(offset == 0)) return FALSE;
// It answers the condition. A debug build stops at a false one, naming the file, the
// line and the condition on stderr; a release build shows the file and line on the
// message line and the caller takes its safe way out.
#pragma once

// Reports a failed OZMIN_ASSERT; answers false (a debug build does not return).
bool assertion_failed(const char* file, int line, const char* condition);

#define OZMIN_ASSERT(condition) \
    (static_cast<bool>(condition) || assertion_failed(__FILE__, __LINE__, #condition))
