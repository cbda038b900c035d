// The request block's 32-bit fields, read and written in place at any byte position (records
// are packed with no alignment). The module, the stand-in add-on and the tests all use these.
#pragma once

#include <cstdint>
#include <cstring>

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, sizeof v);
}
