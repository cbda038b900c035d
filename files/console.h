// The console a program prints to.
#pragma once

#include <string>

// Whether the console is the program's own: the one Windows opens for a program started by a
// double click, which closes with it. Never so natively.
bool console_is_own();

// Lets go of the console that is the program's own, for a program that goes on in windows of
// its own: Windows closes the console's window with it (it would stand empty behind them), and
// nothing is written to the console after. Nothing natively.
void leave_own_console();

// Writes UTF-8 `text` whole to the program's standard output, or its standard error when
// `error`: on Windows to a console in its own (UTF-16) characters, into a pipe or a file as the
// UTF-8 bytes; natively the bytes as they are.
void write_out(const std::string& text, bool error);
