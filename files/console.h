// The console a program prints to.
#pragma once

#include <string>

// Whether the console is the program's own: the one Windows opens for a program started by a
// double click, which closes with it. Never so natively.
bool console_is_own();

// Writes UTF-8 `text` whole to the program's standard output, or its standard error when
// `error`: on Windows to a console in its own (UTF-16) characters, into a pipe or a file as the
// UTF-8 bytes; natively the bytes as they are.
void write_out(const std::string& text, bool error);
