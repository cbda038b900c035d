// The console a program prints to.
#pragma once

// Whether the console is the program's own: the one Windows opens for a program started by a
// double click, which closes with it. Never so natively.
bool console_is_own();
