// The request block's record walker, and the two checkers built on it that every other test
// relies on (the stand-in add-on's and the invariant watch's), on blocks made by hand: good ones,
// and ones whose sizes, headers, types or terminator are wrong.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fsuipc/wire.h"
#include "standin/numbers.h"
#include "standin/peer.h"
#include "standin/watch.h"

namespace {

// Bytes laid out as a client lays out a block: a 4-byte header (0), then what a case appends.
struct Block {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(block_header_size, 0);

    Block& u32(uint32_t v) {
        const size_t at = bytes.size();
        bytes.resize(at + 4);
        store32(bytes.data() + at, v);
        return *this;
    }
    Block& zeros(uint32_t n) {
        bytes.resize(bytes.size() + n, 0);
        return *this;
    }
    Block& read(uint32_t offset, uint32_t size) { // its data space zero, as a client sends it
        return u32(record_read).u32(offset).u32(size).u32(0x1000).zeros(size);
    }
    Block& write(uint32_t offset, uint32_t size) { // its data 1, 2, 3, ...
        u32(record_write).u32(offset).u32(size);
        for (uint32_t i = 0; i < size; ++i) {
            bytes.push_back(static_cast<uint8_t>(i + 1));
        }
        return *this;
    }
    // The bytes behind the header so far.
    uint32_t behind_header() const {
        return static_cast<uint32_t>(bytes.size()) - block_header_size;
    }
};

struct WalkCase {
    const char* what;
    Block block;
    uint32_t sent; // wParam: the records' bytes, as the sender counts them
    int records;   // the records walked before the walk stops or reaches the end of `sent`
    bool stops;    // whether it stops before that end, and why
    WireEnd end;
    const char* verdict; // what both checkers say of the block (null: nothing, a good block)
};

// The records of `b`, all of them counted in wParam, and `after` in the terminator's place.
WalkCase whole(const char* what, Block b, uint32_t after, int records, bool stops, WireEnd end,
               const char* verdict) {
    const uint32_t sent = b.behind_header();
    return {what, b.u32(after), sent, records, stops, end, verdict};
}

// The bytes of `b`, of which wParam counts `sent`; four more behind them.
WalkCase counted(const char* what, Block b, uint32_t sent, int records, WireEnd end,
                 const char* verdict) {
    return {what, b.zeros(4), sent, records, true, end, verdict};
}

constexpr bool stops = true;
constexpr bool runs_out = false;
constexpr WireEnd none = WireEnd::terminator; // not looked at when the walk does not stop

std::vector<WalkCase> walk_cases() {
    const Block read_and_write = Block{}.read(off_addon_version, 4).write(off_client_version, 2);
    return {
        whole("a read and a write", read_and_write, 0, 2, runs_out, none, nullptr),
        whole("no records", Block{}, 0, 0, runs_out, none, nullptr),
        whole("a write whose size runs past the end",
              Block{}.u32(record_write).u32(off_speed[1]).u32(8).zeros(4), 0, 0, stops,
              WireEnd::record_past_end, "record past the end"),
        whole("a size that wraps the sum",
              Block{}.u32(record_write).u32(off_speed[1]).u32(0xFFFFFFF0).zeros(8), 0, 0, stops,
              WireEnd::record_past_end, "record past the end"),
        whole("a second record whose size runs past the end",
              Block{}
                  .write(off_client_version, 2)
                  .u32(record_read)
                  .u32(off_speed[1])
                  .u32(9)
                  .u32(0)
                  .zeros(8),
              0, 1, stops, WireEnd::record_past_end, "record past the end"),
        counted("a read header cut by the end", Block{}.read(off_addon_version, 4), 10, 0,
                WireEnd::header_past_end, "record header past the end"),
        counted("a type field cut by the end", read_and_write, 2, 0, WireEnd::header_past_end,
                "record header past the end"),
        counted("a second header cut by the end",
                Block{}.write(off_client_version, 2).read(off_addon_version, 4), 14 + 8, 1,
                WireEnd::header_past_end, "record header past the end"),
        whole("type 7", Block{}.u32(7).u32(off_client_version).u32(2).zeros(2), 0, 0, stops,
              WireEnd::bad_type, "bad record type"),
        whole("type 3 behind a good record",
              Block{}.write(off_client_version, 2).u32(3).u32(off_client_version).u32(2).zeros(2),
              0, 1, stops, WireEnd::bad_type, "bad record type"),
        whole("a zero type field before the end", Block{}.write(off_client_version, 2).zeros(12), 0,
              1, stops, WireEnd::terminator, "bad record type"),
        whole("no terminator", read_and_write, 0xFFFFFFFF, 2, runs_out, none, "no terminator"),
        whole("a read header in the terminator's place", read_and_write, record_read, 2, runs_out,
              none, "no terminator"),
    };
}

TEST(Wire, WalkerOnHandMadeBlocks) {
    for (WalkCase& c : walk_cases()) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(c.block.bytes.size(), block_header_size + c.sent + block_terminator_size);
        const uint8_t* const block = c.block.bytes.data();
        const uint32_t end = block_header_size + c.sent;
        int records = 0;
        bool stopped = false;
        WireEnd why = WireEnd::terminator;
        for (uint32_t pos = block_header_size; pos < end;) {
            WireRecord r;
            if (!wire_next(block, end, pos, &r, &why)) {
                stopped = true;
                break;
            }
            EXPECT_EQ(r.position, pos);
            EXPECT_GT(r.next, pos);
            EXPECT_LE(r.next, end);
            ++records;
            pos = r.next;
        }
        EXPECT_EQ(records, c.records);
        EXPECT_EQ(stopped, c.stops);
        if (c.stops) {
            EXPECT_EQ(static_cast<int>(why), static_cast<int>(c.end));
        }
    }
}

// Each field of the records walked, and a position past the block's length.
TEST(Wire, WalkerFieldsAndPositions) {
    Block b = Block{}.read(off_addon_version, 4).write(off_client_version, 2);
    const uint32_t end = block_header_size + b.behind_header();
    b.u32(0);
    WireRecord r;
    WireEnd why;
    ASSERT_TRUE(wire_next(b.bytes.data(), end, 4, &r, &why));
    EXPECT_EQ(r.type, record_read);
    EXPECT_EQ(r.offset, off_addon_version);
    EXPECT_EQ(r.size, 4u);
    EXPECT_EQ(r.destination, 0x1000u);
    EXPECT_EQ(r.data, 4u + 16);
    EXPECT_EQ(r.next, 4u + 16 + 4);
    ASSERT_TRUE(wire_next(b.bytes.data(), end, r.next, &r, &why));
    EXPECT_EQ(r.type, record_write);
    EXPECT_EQ(r.offset, off_client_version);
    EXPECT_EQ(r.size, 2u);
    EXPECT_EQ(r.destination, 0u);
    EXPECT_EQ(r.data, 24u + 12);
    EXPECT_EQ(r.next, end);
    // At the end: the terminator when the walk may read it, else nothing more to read.
    EXPECT_FALSE(wire_next(b.bytes.data(), end + 4, end, &r, &why));
    EXPECT_EQ(static_cast<int>(why), static_cast<int>(WireEnd::terminator));
    for (uint32_t pos : {end, end + 1, end + 100, 0xFFFFFFFFu}) {
        SCOPED_TRACE(pos);
        EXPECT_FALSE(wire_next(b.bytes.data(), end, pos, &r, &why));
        EXPECT_EQ(static_cast<int>(why), static_cast<int>(WireEnd::header_past_end));
    }
}

// The add-on and the watch in front of it, given each block as the add-on's window receives it:
// a good block served and logged with no complaint, every bad one refused and named.
TEST(Wire, CheckersOnHandMadeBlocks) {
    for (WalkCase& c : walk_cases()) {
        SCOPED_TRACE(c.what);
        watch_reset();
        watch_peer_start();
        const intptr_t reply = g_peer.front(&g_peer, addon_message, c.sent,
                                            reinterpret_cast<intptr_t>(c.block.bytes.data()));
        if (c.verdict == nullptr) {
            EXPECT_EQ(reply, 1);
            EXPECT_EQ(g_peer.violations, 0u) << g_peer.violation;
            EXPECT_EQ(g_watch.breaks, 0u) << g_watch.first;
            EXPECT_EQ(g_peer.log_count, c.records);
        } else {
            EXPECT_EQ(reply, 0);
            EXPECT_EQ(g_peer.violations, 1u);
            EXPECT_NE(std::strstr(g_peer.violation, c.verdict), nullptr) << g_peer.violation;
            EXPECT_EQ(g_watch.breaks, 1u);
            EXPECT_NE(std::strstr(g_watch.first, c.verdict), nullptr) << g_watch.first;
            EXPECT_EQ(g_peer.log_count, 0);
        }
        peer_stop();
    }
}

} // namespace
