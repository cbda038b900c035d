// The headers of a PE image loaded in memory (the .gau or the running program), under Windows:
// the one walk from the image's base to its sections and its import directory.
#pragma once

#include <windows.h>

#include <cstdint>

inline const IMAGE_NT_HEADERS32* image_headers(const uint8_t* base) {
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    return reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
}
