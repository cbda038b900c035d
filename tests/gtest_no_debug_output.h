// Forced into GoogleTest's own sources in the win32 build: its report of each failed check goes
// to the console only, not to the debugger as well.
//
// GoogleTest hands every failure to OutputDebugStringA, for a debugger's output window. Wine
// implements that call by raising an exception (DBG_PRINTEXCEPTION_C) that its own handler
// catches. Under qemu-user that dispatch goes wrong in a wine process with more than one thread
// (as a test program is): wine's own trace shows the handler's unwinding resume as another
// thread, with an empty chain of handlers in %fs, and the program dies right after its first
// failure (segfault, "stack smashing detected" or killed); a single-threaded program survives
// the same call. With the call gone, no exception is raised on a failure; only a debugger
// watching a test program on Windows misses the copy.
#pragma once

#include <windows.h>

static inline void es_gtest_no_debug_output(const char*) {}

// GoogleTest calls it as ::OutputDebugStringA(text), after <windows.h> declared it.
#define OutputDebugStringA es_gtest_no_debug_output
