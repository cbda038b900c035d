/*
 * Reads engine_setup's log in a panel folder and decides whose a module's bytes are by searching
 * that log for exact sign lines. A sign is the byte count and a 64-bit checksum in 16 hex digits,
 * built only through module_sign and found_sign, so the lines written and the lines searched for
 * match byte for byte. read_setup_record keeps the text only when its state is read, and owner_of
 * trusts nothing else.
 */
#include "aircraft/module_owner.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

namespace {

// FNV-1a, 64 bits: enough to tell one module's bytes from another's.
std::uint64_t checksum(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes) {
        // Each byte is taken as unsigned char, so bytes above 0x7F hash the same whether char is
        // signed or not.
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

// Whether every line of `text` ends in CR LF, as engine_setup writes them, and no CR stands alone.
bool setup_line_endings(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool cr = text[i] == '\r';
        // "a\r\nb\n" gives false at the last LF, "a\rb" at the lone CR. Text with no CR or LF,
        // including empty text, gives true.
        if ((cr && (i + 1 == text.size() || text[i + 1] != '\n')) ||
            (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))) {
            return false;
        }
    }
    return true;
}

std::string size_and_checksum(const std::string& bytes) {
    char hex[24];
    // The checksum is padded to 16 hex digits, so a small one such as 0x1f is written
    // "000000000000001f".
    std::snprintf(hex, sizeof hex, "%016" PRIx64, checksum(bytes));
    return std::to_string(bytes.size()) + " bytes, checksum " + hex;
}

} // namespace

SetupRecord read_setup_record(const FilePath& panel_folder, const PlannedFiles& planned) {
    SetupRecord record;
    const FilePath found = find_planned(planned, panel_folder, setup_log_name, FileKind::file);
    record.path = found.empty() ? panel_folder / setup_log_name : found;
    if (found.empty()) {
        // A folder bearing the log's name counts as unreadable, not missing.
        record.state = find_planned(planned, panel_folder, setup_log_name, FileKind::folder).empty()
                           ? RecordState::missing
                           : RecordState::unreadable;
        return record;
    }
    std::string error;
    switch (read_planned(planned, found, setup_log_max_bytes, &record.text, &error)) {
    case ReadResult::ok:
        record.state =
            setup_line_endings(record.text) ? RecordState::read : RecordState::line_endings;
        break;
    case ReadResult::too_large:
        record.state = RecordState::too_large;
        break;
    default:
        record.state = RecordState::unreadable;
        break;
    }
    // Text is kept only for a record read whole with CR LF endings.
    if (record.state != RecordState::read) {
        record.text.clear();
    }
    return record;
}

std::string module_sign(const std::string& bytes) {
    return "engine_setup's module: " + size_and_checksum(bytes);
}

std::string found_sign(const std::string& bytes) {
    return "there before this log began, whose cannot be told: " + size_and_checksum(bytes);
}

Ownership owner_of(const SetupRecord& record, const std::string& bytes) {
    if (record.state != RecordState::read) {
        return {Owner::cannot_tell, record.state};
    }
    // The sign must stand inside parentheses right before a CR LF, so the same words elsewhere on
    // a line do not count.
    if (record.text.find("(" + module_sign(bytes) + ")\r\n") != std::string::npos) {
        return {Owner::setup, RecordState::read};
    }
    if (record.text.find("(" + found_sign(bytes) + ")\r\n") != std::string::npos) {
        return {Owner::cannot_tell, RecordState::began_after};
    }
    // A log read whole that holds neither sign for these bytes makes them the user's.
    return {Owner::user, RecordState::read};
}
