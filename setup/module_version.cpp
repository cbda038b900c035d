#include "setup/module_version.h"

#include <cstdint>

namespace {

std::uint32_t read_u32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

} // namespace

std::string module_version(std::string_view bytes) {
    // The fixed record: its signature 0xFEEF04BD, the record's own version, then the file
    // version as two 32-bit halves (major.minor, patch.build), all little-endian.
    constexpr std::string_view signature = "\xBD\x04\xEF\xFE";
    for (std::size_t at = bytes.find(signature); at != std::string_view::npos;
         at = bytes.find(signature, at + 1)) {
        if (at % 4 != 0 || at + 16 > bytes.size() || read_u32(bytes, at + 4) != 0x10000) {
            continue;
        }
        const std::uint32_t high = read_u32(bytes, at + 8);
        const std::uint32_t low = read_u32(bytes, at + 12);
        std::string version = std::to_string(high >> 16) + "." + std::to_string(high & 0xFFFF) +
                              "." + std::to_string(low >> 16);
        if ((low & 0xFFFF) != 0) {
            version += "." + std::to_string(low & 0xFFFF);
        }
        return version;
    }
    return "";
}
