#include "files/console.h"

#include <cstdio>

bool console_is_own() {
    return false; // a terminal outlives the program
}

void leave_own_console() {}

void write_out(const std::string& text, bool error) {
    std::fwrite(text.data(), 1, text.size(), error ? stderr : stdout);
}
