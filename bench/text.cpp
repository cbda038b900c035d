/*
 * Both formatters write into a 1024-byte buffer through vsnprintf, which cuts longer text and
 * always ends it with a terminator.
 */
#include "bench/text.h"

#include <cstdarg>
#include <cstdio>

void add(std::string* out, const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    *out += buf;
}

std::string format(const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

std::string aircraft_name(const ScenarioOptions& o) {
    if (o.panel_folder.empty()) {
        return "";
    }
    // Only a user's aircraft sets panel_folder, so the bench's own aircraft gets an empty name.
    return o.aircraft_title + " (" + o.panel_folder + ")";
}
