// The request block's wire format, as the client writes it and the add-on reads it: the record
// headers, the block's constants and its 32-bit fields. The client, the stand-in add-on, the
// checks around it and the fuzz targets all take the format from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// ---- The request block's wire format ----------------------------------------------------------
// A 4-byte header (an address inside the module's code), the records back to back with no
// padding, then a 4-byte zero terminator. All numbers little-endian, addresses 32 bits.

constexpr uint32_t record_read = 1;
constexpr uint32_t record_write = 2;

struct ReadRecordHeader {
    uint32_t type;        // 1
    uint32_t offset;      // FSUIPC offset
    uint32_t size;        // data bytes that follow
    uint32_t destination; // address of the caller's variable
};

struct WriteRecordHeader {
    uint32_t type;   // 2
    uint32_t offset; // FSUIPC offset
    uint32_t size;   // data bytes that follow
};

static_assert(sizeof(ReadRecordHeader) == 16, "read record header is 16 bytes");
static_assert(offsetof(ReadRecordHeader, type) == 0, "read record layout");
static_assert(offsetof(ReadRecordHeader, offset) == 4, "read record layout");
static_assert(offsetof(ReadRecordHeader, size) == 8, "read record layout");
static_assert(offsetof(ReadRecordHeader, destination) == 12, "read record layout");
static_assert(sizeof(WriteRecordHeader) == 12, "write record header is 12 bytes");
static_assert(offsetof(WriteRecordHeader, type) == 0, "write record layout");
static_assert(offsetof(WriteRecordHeader, offset) == 4, "write record layout");
static_assert(offsetof(WriteRecordHeader, size) == 8, "write record layout");

constexpr uint32_t block_header_size = 4;
constexpr uint32_t block_terminator_size = 4;

// ---- 32-bit fields, read and written in place at any byte position (records are packed with no
// alignment) ----------------------------------------------------------------------------------

inline uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, sizeof v);
}

// ---- Walking a block ---------------------------------------------------------------------------

// One record as it stands in a block.
struct WireRecord {
    uint32_t position;    // of its header, from the block's start
    uint32_t type;        // record_read or record_write (anything else ends a walk)
    uint32_t offset;      // FSUIPC offset
    uint32_t size;        // data bytes behind the header
    uint32_t destination; // reads only: the address of the caller's variable
    uint32_t data;        // position of its data
    uint32_t next;        // position of the record behind it
};

inline uint32_t wire_header_size(uint32_t type) {
    return type == record_read ? sizeof(ReadRecordHeader) : sizeof(WriteRecordHeader);
}

// The fields of the record header at `record`, with no bounds checks: for a walker that knows
// the record is there, as the client does over the records it queued itself, reading only the
// fields it compares.
inline uint32_t wire_type(const uint8_t* record) {
    return load32(record + offsetof(ReadRecordHeader, type));
}
inline uint32_t wire_offset(const uint8_t* record) {
    return load32(record + offsetof(ReadRecordHeader, offset));
}
inline uint32_t wire_size(const uint8_t* record) {
    return load32(record + offsetof(ReadRecordHeader, size));
}
inline uint32_t wire_destination(const uint8_t* record) { // reads only
    return load32(record + offsetof(ReadRecordHeader, destination));
}

// Why a bounded walk stopped.
enum class WireEnd : uint8_t {
    terminator,      // a zero type field where the next record would start
    bad_type,        // a type field that is neither read nor write
    header_past_end, // a record header running past the block's length
    record_past_end, // a record's data running past the block's length
};

// The verdict, in words, on a block whose records should have gone on where a walk stopped for
// `end` (a checker that knows the records' length: a terminator inside it is a bad type too).
inline const char* wire_end_words(WireEnd end) {
    switch (end) {
    case WireEnd::terminator:
    case WireEnd::bad_type:
        return "bad record type";
    case WireEnd::header_past_end:
        return "record header past the end";
    case WireEnd::record_past_end:
        return "record past the end";
    }
    return "";
}

// The record at `position` of a block whose first `length` bytes may be read, for a walker that
// trusts nothing in the block (the add-on, the checks around it, the fuzz targets). Answers true
// with the record in `out`, or false with the reason in `end`. No sum can wrap: every size is
// compared with the room left.
inline bool wire_next(const uint8_t* block, uint32_t length, uint32_t position, WireRecord* out,
                      WireEnd* end) {
    if (position > length || length - position < 4) {
        *end = WireEnd::header_past_end;
        return false;
    }
    const uint32_t type = load32(block + position);
    if (type == 0) {
        *end = WireEnd::terminator;
        return false;
    }
    if (type != record_read && type != record_write) {
        *end = WireEnd::bad_type;
        return false;
    }
    const uint32_t room = length - position;
    if (room < wire_header_size(type)) {
        *end = WireEnd::header_past_end;
        return false;
    }
    const uint8_t* const p = block + position;
    const uint32_t size = wire_size(p);
    if (size > room - wire_header_size(type)) {
        *end = WireEnd::record_past_end;
        return false;
    }
    out->position = position;
    out->type = type;
    out->offset = wire_offset(p);
    out->size = size;
    out->destination = type == record_read ? wire_destination(p) : 0;
    out->data = position + wire_header_size(type);
    out->next = out->data + size;
    return true;
}
