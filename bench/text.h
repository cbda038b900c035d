// printf-style appending to a string, for the bench's timeline, summary and chart.
#pragma once

#include <string>

#include "bench/records.h"

// Appends the formatted text to `out`; a piece longer than 1023 characters is cut there.
void add(std::string* out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// The formatted text as a string; cut at 1023 characters likewise.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
