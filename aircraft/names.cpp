#include "aircraft/names.h"

#include <cstddef>

namespace {

// A code point's lower-case form, for the letters whose upper and lower case both take one or
// two bytes in UTF-8.
unsigned fold(unsigned c) {
    const bool latin1 = c >= 0xC0 && c <= 0xDE && c != 0xD7;
    const bool greek = c >= 0x391 && c <= 0x3AB && c != 0x3A2;
    if ((c >= 'A' && c <= 'Z') || latin1 || greek || (c >= 0x410 && c <= 0x42F)) {
        return c + 0x20;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 0x50;
    }
    // Latin Extended-A: pairs, upper case first (even, or odd from U+0139 to U+0148 and from
    // U+0179 to U+017E).
    const bool even_pairs = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool odd_pairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((even_pairs && c % 2 == 0) || (odd_pairs && c % 2 == 1)) {
        return c + 1;
    }
    return c;
}

// The next character of `s` from `at`: a two-byte UTF-8 sequence as its code point, any other
// byte as itself (above every code point, so that it matches only itself).
unsigned next(std::string_view s, std::size_t* at) {
    const unsigned char lead = static_cast<unsigned char>(s[*at]);
    if (lead >= 0xC2 && lead <= 0xDF && *at + 1 < s.size() &&
        (static_cast<unsigned char>(s[*at + 1]) & 0xC0) == 0x80) {
        const unsigned c = (lead & 0x1Fu) << 6 | (static_cast<unsigned char>(s[*at + 1]) & 0x3Fu);
        *at += 2;
        return c;
    }
    *at += 1;
    return lead < 0x80 ? lead : 0x110000 + lead;
}

} // namespace

bool same_name(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (fold(next(a, &i)) != fold(next(b, &j))) {
            return false;
        }
    }
    return i == a.size() && j == b.size();
}
