#include "aircraft/module_version.h"

#include <cstdint>

namespace {

std::uint32_t read_u32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

std::uint32_t read_u16(std::string_view bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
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

namespace {

// The number at `at` in a version, and `at` moved past it and its dot; 0 past the end.
unsigned long next_number(std::string_view version, std::size_t* at) {
    unsigned long number = 0;
    while (*at < version.size() && version[*at] >= '0' && version[*at] <= '9') {
        number = number * 10 + static_cast<unsigned long>(version[*at] - '0');
        ++*at;
    }
    if (*at < version.size()) {
        ++*at; // the dot
    }
    return number;
}

} // namespace

int compare_versions(std::string_view a, std::string_view b) {
    std::size_t at_a = 0, at_b = 0;
    while (at_a < a.size() || at_b < b.size()) {
        const unsigned long number_a = next_number(a, &at_a);
        const unsigned long number_b = next_number(b, &at_b);
        if (number_a != number_b) {
            return number_a < number_b ? -1 : 1;
        }
    }
    return 0;
}

std::string not_the_module(std::string_view bytes) {
    // The DOS header's "MZ" and where the PE header is; then "PE\0\0", the machine (i386) and
    // the characteristics (a DLL) of the file header.
    if (bytes.empty()) {
        return "it is empty (0 bytes)";
    }
    if (bytes.size() < 0x40 || bytes.substr(0, 2) != "MZ") {
        return "it is not a Windows module file";
    }
    const std::uint32_t pe = read_u32(bytes, 0x3C);
    if (pe > bytes.size() || bytes.size() - pe < 24 ||
        bytes.substr(pe, 4) != std::string_view("PE\0\0", 4)) {
        return "it is not a Windows module file";
    }
    if (read_u16(bytes, pe + 4) != 0x14C) {
        return "it is not a 32-bit Windows module (the simulator is a 32-bit program)";
    }
    if ((read_u16(bytes, pe + 22) & 0x2000) == 0) {
        return "it is a program (.exe), not a gauge module";
    }
    constexpr char name[] = "engine_start.gau";
    std::string wide;
    for (const char c : std::string_view(name, sizeof name - 1)) {
        wide += c;
        wide += '\0';
    }
    if (module_version(bytes).empty() || bytes.find(wide) == std::string_view::npos) {
        return "it does not carry engine_start's version resource";
    }
    return "";
}
