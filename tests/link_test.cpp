// The FSUIPC client against the stand-in add-on's window: the open exchange byte for byte, the
// block sizes, every result code, the add-on checks, the room checks, and replies that refuse or
// come back damaged. This program links the client's objects itself, so g_link is its own and
// every block's header points into this program's code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "fsuipc/link.h"
#include "fsuipc/wire.h"
#include "standin/host.h"
#include "standin/peer.h"
#include "standin/system.h"

namespace {

constexpr uint32_t unset_code = 0xDEADBEEF;
constexpr uint8_t guard_byte = 0xA5;
constexpr uint32_t guard_size = 64;

uint32_t addr(const void* p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// In front of the stand-in add-on's window: it keeps a copy of each block as it arrived, hands
// the message on to the add-on, may damage the reply afterwards and may answer something other
// than the add-on did.
struct Tap {
    uint32_t messages;
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
    std::vector<uint8_t> sent; // header, records and terminator as they arrived
    std::function<void(uint8_t* block, uint32_t sent)> after;
    bool override_reply;
    intptr_t reply;
};

Tap g_tap;

intptr_t tap_proc(void* context, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    ++g_tap.messages;
    g_tap.message = message;
    g_tap.wparam = wparam;
    g_tap.lparam = lparam;
    auto* block = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(lparam));
    g_tap.sent.assign(block, block + 4 + wparam + 4);
    intptr_t reply = peer_message(context, message, wparam, lparam);
    if (g_tap.after) {
        g_tap.after(block, static_cast<uint32_t>(wparam));
    }
    return g_tap.override_reply ? g_tap.reply : reply;
}

// Memory with guard bytes on both sides, all of it filled with one byte at first.
struct Guarded {
    std::vector<uint8_t> bytes;
    uint32_t size;
    uint8_t fill;

    Guarded(uint32_t n, uint8_t f) : bytes(n + 2 * guard_size, f), size(n), fill(f) {
        std::memset(bytes.data(), guard_byte, guard_size);
        std::memset(bytes.data() + guard_size + n, guard_byte, guard_size);
    }
    uint8_t* data() { return bytes.data() + guard_size; }
    bool guards_intact() const {
        for (uint32_t i = 0; i < guard_size; ++i) {
            if (bytes[i] != guard_byte || bytes[guard_size + size + i] != guard_byte) {
                return false;
            }
        }
        return true;
    }
};

// Every call stores a code, and answers 1 exactly when that code is LINK_OK.
uint32_t checked(uint32_t ok, uint32_t code) {
    EXPECT_NE(code, unset_code) << "no result code stored";
    EXPECT_EQ(ok, code == LINK_OK ? 1u : 0u) << "truth value disagrees with code " << code;
    return code;
}

uint32_t open_link(uint8_t* block, uint32_t size, uint32_t wanted = 0) {
    uint32_t code = unset_code;
    const uint32_t ok = link_open(wanted, &code, block, size);
    return checked(ok, code);
}
uint32_t read_into(uint32_t offset, uint32_t size, void* destination) {
    uint32_t code = unset_code;
    const uint32_t ok = link_read(offset, size, destination, &code);
    return checked(ok, code);
}
uint32_t write_from(uint32_t offset, uint32_t size, const void* source) {
    uint32_t code = unset_code;
    const uint32_t ok = link_write(offset, size, source, &code);
    return checked(ok, code);
}
uint32_t exchange() {
    uint32_t code = unset_code;
    const uint32_t ok = link_exchange(&code);
    return checked(ok, code);
}

uint32_t queued() {
    return static_cast<uint32_t>(g_link.next_pos - g_link.block_start);
}

class Link : public ::testing::Test {
  protected:
    Guarded block{1200, 0xEE};
    uintptr_t code_begin = 0, code_end = 0;

    void SetUp() override {
        host_reset();
        link_close();
        peer_stop();
        system_program_code_range(&code_begin, &code_end);
        ASSERT_LT(code_begin, code_end);
        peer_set_code_range(code_begin, code_end);
        // The add-on, with the tap in front of its window.
        peer_start();
        g_tap = Tap{};
        g_peer.front = &tap_proc;
        ASSERT_NE(g_peer.window, nullptr);
    }

    void TearDown() override {
        link_close();
        peer_stop();
        g_tap = Tap{};
        EXPECT_TRUE(block.guards_intact());
    }

    void remove_window() { peer_vanish(); }

    void open_default() { ASSERT_EQ(open_link(block.data(), block.size), LINK_OK); }
};

// ---- Opening --------------------------------------------------------------------------------

TEST_F(Link, OpenSendsTheWorkedExample) {
    peer_put32(0x3304, 0);
    open_default();
    ASSERT_EQ(g_tap.messages, 1u);
    EXPECT_EQ(g_tap.message, link_message);
    EXPECT_EQ(g_tap.wparam, 54u);
    EXPECT_EQ(g_tap.lparam, static_cast<intptr_t>(addr(block.data())));
    EXPECT_EQ(g_peer.violations, 0u) << g_peer.violation;

    // The block was filled with 0xEE before: the data spaces must go out as zero bytes.
    std::vector<uint8_t> want(62, 0);
    const uint32_t words[] = {1, 0x3304, 4, addr(&g_link.peer_version), 0,
                              1, 0x3308, 4, addr(&g_link.sim_code),     0,
                              2, 0x330A, 2};
    for (uint32_t i = 0; i < sizeof words / 4; ++i) {
        store32(want.data() + 4 + 4 * i, words[i]);
    }
    want[56] = 0xB0;
    want[57] = 0x04;
    ASSERT_EQ(g_tap.sent.size(), 62u);
    EXPECT_EQ(std::vector<uint8_t>(g_tap.sent.begin() + 4, g_tap.sent.end()),
              std::vector<uint8_t>(want.begin() + 4, want.end()));
    const uint32_t header = load32(g_tap.sent.data());
    EXPECT_GE(header, code_begin);
    EXPECT_LT(header, code_end);

    EXPECT_EQ(g_link.block_start, block.data());
    EXPECT_EQ(g_link.next_pos, block.data() + 4);
    EXPECT_EQ(g_link.block_limit, 1200u);
    EXPECT_EQ(g_link.peer_version, link_min_peer_version);
    EXPECT_EQ(g_link.sim_code, 0u);
    EXPECT_EQ(peer_get16(0x330A), 1200u);
}

TEST_F(Link, ConnectionCheckSendsEighteenBytesWithZeroDataEachTime) {
    open_default();
    for (uint16_t value : {uint16_t{1}, uint16_t{0x8001}}) {
        peer_put16(0x0AEC, value);
        uint16_t check = 0;
        ASSERT_EQ(read_into(0x0AEC, 2, &check), LINK_OK);
        ASSERT_EQ(exchange(), LINK_OK);
        EXPECT_EQ(g_tap.wparam, 18u);
        // The second time the block still holds the first reply's data: it is cleared again.
        EXPECT_EQ(g_tap.sent[20], 0);
        EXPECT_EQ(g_tap.sent[21], 0);
        EXPECT_EQ(check, value);
    }
    EXPECT_EQ(g_peer.violations, 0u) << g_peer.violation;
}

struct BlockSizeCase {
    uint32_t size;
    uint32_t code;
    uint32_t limit;  // block_limit when open succeeds
    uint32_t failed; // when it fails inside the open exchange: bytes queued at the failure
};

TEST_F(Link, OpenByBlockSize) {
    const BlockSizeCase cases[] = {
        {0, LINK_BAD_BLOCK, 0, 0},    {31, LINK_BAD_BLOCK, 0, 0},
        {32, LINK_NO_ROOM, 0, 24},    {51, LINK_NO_ROOM, 0, 24},
        {52, LINK_NO_ROOM, 0, 44},    {65, LINK_NO_ROOM, 0, 44},
        {66, LINK_OK, 66, 0},         {1200, LINK_OK, 1200, 0},
        {0x7EFF, LINK_OK, 0x7EFF, 0}, {0x7F00, LINK_OK, 0x7F00, 0},
        {0x7F01, LINK_OK, 0x7F00, 0}, {0xFFFFFFFF, LINK_OK, 0x7F00, 0},
    };
    for (const BlockSizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size);
        Guarded b(c.size < link_max_block ? c.size : link_max_block, 0);
        g_tap.messages = 0;
        EXPECT_EQ(open_link(b.data(), c.size), c.code);
        if (c.code == LINK_OK) {
            EXPECT_EQ(g_link.block_limit, c.limit);
            EXPECT_EQ(g_tap.messages, 1u);
        } else {
            EXPECT_EQ(g_link.block_start, nullptr);
            EXPECT_EQ(g_tap.messages, 0u);
            if (c.failed != 0) {
                EXPECT_EQ(g_link.next_pos - b.data(), static_cast<ptrdiff_t>(c.failed));
            }
        }
        link_close();
        EXPECT_TRUE(b.guards_intact());
    }
    // A null block, and a small block when no window exists: the block is judged first.
    EXPECT_EQ(open_link(nullptr, 1200), LINK_BAD_BLOCK);
    remove_window();
    EXPECT_EQ(open_link(block.data(), 31), LINK_BAD_BLOCK);
    EXPECT_EQ(open_link(block.data(), 32), LINK_NO_WINDOW);
}

TEST_F(Link, LargestBlockCapsOneExchange) {
    Guarded b(link_max_block, 0);
    ASSERT_EQ(open_link(b.data(), 0xFFFFFFFF), LINK_OK);
    const uint32_t largest = link_max_block - 4 - 24; // header, read header, terminator, 4 more
    std::vector<uint8_t> value(largest);
    for (uint32_t i = 0; i < largest; ++i) {
        value[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    peer_put(0x8000, value.data(), largest); // clear of 0x3304 and 0x3308
    Guarded destination(largest + 1, 0);
    EXPECT_EQ(read_into(0x8000, largest + 1, destination.data()), LINK_NO_ROOM);
    ASSERT_EQ(read_into(0x8000, largest, destination.data()), LINK_OK);
    ASSERT_EQ(exchange(), LINK_OK);
    EXPECT_EQ(g_tap.wparam, 16 + largest);
    EXPECT_EQ(std::memcmp(destination.data(), value.data(), largest), 0);
    EXPECT_EQ(destination.data()[largest], 0);
    EXPECT_TRUE(destination.guards_intact());
    link_close();
    EXPECT_TRUE(b.guards_intact());
}

struct PeerCase {
    uint32_t version;
    uint32_t sim_word; // what the add-on answers at 0x3308
    uint32_t wanted;
    uint32_t code;
    uint32_t sim_code; // kept after the open
};

TEST_F(Link, PeerChecks) {
    const PeerCase cases[] = {
        {0x19980004, 0xFADE0001, 0, LINK_BAD_PEER, 0xFADE0001},
        {0x19980005, 0xFADE0001, 0, LINK_OK, 0x0001},
        {0xFFFFFFFF, 0xFADE1234, 0, LINK_OK, 0x1234},
        {0x00000000, 0xFADE0001, 0, LINK_BAD_PEER, 0xFADE0001},
        {0x19980005, 0xFADF0001, 0, LINK_BAD_PEER, 0xFADF0001},
        {0x19980005, 0x0000FADE, 0, LINK_BAD_PEER, 0x0000FADE},
        {0x19980005, 0xFADE0000, 0, LINK_OK, 0},
        {0x19980005, 0xFADE0007, 7, LINK_OK, 7},
        {0x19980005, 0xFADE0007, 8, LINK_WRONG_SIM, 7},
        {0x19980005, 0xFADE0007, 0xFADE0007, LINK_WRONG_SIM, 7},
        {0x19980005, 0xFADE0000, 0x10000, LINK_WRONG_SIM, 0},
        {0x19980005, 0xFADEFFFF, 0xFFFF, LINK_OK, 0xFFFF},
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "version " << c.version << " 0x3308 "
                                        << c.sim_word << " wanted " << c.wanted);
        g_peer.version = c.version;
        g_peer.sim_word = c.sim_word;
        EXPECT_EQ(open_link(block.data(), block.size, c.wanted), c.code);
        EXPECT_EQ(g_link.block_start != nullptr, c.code == LINK_OK);
        EXPECT_EQ(g_link.peer_version, c.version);
        EXPECT_EQ(g_link.sim_code, c.sim_code);
        link_close();
    }
}

struct OpenReplyCase {
    const char* what;
    bool refuse;
    PeerCorruption corruption; // of the first record, the read of 0x3304
    uint32_t code;
};

TEST_F(Link, OpenClosesWhenItsExchangeFails) {
    const OpenReplyCase cases[] = {
        {"refused", true, PeerCorruption::none, LINK_REFUSED},
        // Nothing delivered: 0x3304 and 0x3308 keep the 0 that open gave them.
        {"bad type", false, PeerCorruption::bad_type, LINK_BAD_PEER},
        {"moved destination", false, PeerCorruption::destination, LINK_BAD_PEER},
    };
    for (const OpenReplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_link.peer_version = g_link.sim_code = 0x12345678;
        g_peer.knobs.refuse = c.refuse;
        g_peer.knobs.corruption = c.corruption;
        EXPECT_EQ(open_link(block.data(), block.size), c.code);
        EXPECT_EQ(g_link.block_start, nullptr);
        EXPECT_EQ(g_link.peer_version, 0u);
        EXPECT_EQ(g_link.sim_code, 0u);
        peer_knobs_reset();
        uint32_t value = 0;
        EXPECT_EQ(read_into(0x3304, 4, &value), LINK_NOT_OPEN);
    }
    EXPECT_EQ(open_link(block.data(), block.size), LINK_OK);
}

// ---- Result codes -----------------------------------------------------------------------------

TEST_F(Link, ClosedLinkAnswersNotOpenBeforeAnyOtherCheck) {
    uint32_t value = 0;
    // Never opened, then after a failed open, then after a close.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        if (round == 1) {
            remove_window();
            EXPECT_EQ(open_link(block.data(), block.size), LINK_NO_WINDOW);
        }
        if (round == 2) {
            peer_appear();
            open_default();
            ASSERT_EQ(read_into(0x0AEC, 2, &value), LINK_OK);
            link_close();
        }
        const uint32_t messages = g_tap.messages;
        EXPECT_EQ(read_into(0x3304, 4, &value), LINK_NOT_OPEN);
        EXPECT_EQ(read_into(0x3304, 0xFFFFFFF0, nullptr), LINK_NOT_OPEN);
        EXPECT_EQ(write_from(0x3304, 4, &value), LINK_NOT_OPEN);
        EXPECT_EQ(write_from(0x3304, 0xFFFFFFF0, nullptr), LINK_NOT_OPEN);
        EXPECT_EQ(exchange(), LINK_NOT_OPEN);
        EXPECT_EQ(g_tap.messages, messages);
        EXPECT_EQ(value, 0u);
    }
}

TEST_F(Link, OpenOnAnOpenLinkChangesNothing) {
    open_default();
    uint32_t value = 0;
    ASSERT_EQ(read_into(0x3304, 4, &value), LINK_OK);
    const LinkState before = g_link;
    Guarded other(1200, 0);
    EXPECT_EQ(open_link(other.data(), other.size), LINK_ALREADY_OPEN);
    EXPECT_EQ(open_link(nullptr, 0), LINK_ALREADY_OPEN);
    EXPECT_EQ(std::memcmp(&before, &g_link, sizeof before), 0);
    EXPECT_EQ(g_tap.messages, 1u);
    // The queued read is still there.
    ASSERT_EQ(exchange(), LINK_OK);
    EXPECT_EQ(g_tap.wparam, 20u);
    EXPECT_EQ(value, link_min_peer_version);
}

TEST_F(Link, ExchangeWithNothingQueuedSendsNothing) {
    open_default();
    const std::vector<uint8_t> before(block.data(), block.data() + block.size);
    EXPECT_EQ(exchange(), LINK_NOTHING_QUEUED);
    EXPECT_EQ(g_tap.messages, 1u);
    EXPECT_EQ(std::vector<uint8_t>(block.data(), block.data() + block.size), before);
    EXPECT_EQ(g_link.block_start, block.data());
}

TEST_F(Link, CloseKeepsTheRestAndALaterOpenStartsEmpty) {
    g_peer.sim_word = 0xFADE0042;
    open_default();
    uint32_t value = 0;
    ASSERT_EQ(read_into(0x3304, 4, &value), LINK_OK);
    link_close();
    EXPECT_EQ(g_link.block_start, nullptr);
    EXPECT_EQ(g_link.fsuipc_window, nullptr);
    EXPECT_EQ(g_link.next_pos, block.data() + 24);
    EXPECT_EQ(g_link.block_limit, 1200u);
    EXPECT_EQ(g_link.peer_version, link_min_peer_version);
    EXPECT_EQ(g_link.sim_code, 0x42u);
    link_close();
    EXPECT_EQ(g_tap.messages, 1u);

    open_default();
    uint16_t check = 0;
    ASSERT_EQ(read_into(0x0AEC, 2, &check), LINK_OK);
    ASSERT_EQ(exchange(), LINK_OK);
    EXPECT_EQ(g_tap.wparam, 18u);
    EXPECT_EQ(value, 0u);
}

// ---- Room ----------------------------------------------------------------------------------

struct RoomCase {
    uint32_t limit;
    uint32_t before; // size of one read queued first (0: none)
    bool read;       // a read, else a write
    uint32_t size;
    uint32_t code;
};

TEST_F(Link, RoomChecksNeverWrap) {
    // A read needs its 16-byte header, the terminator and 4 bytes more; a write 12 + 4 + 4.
    const RoomCase cases[] = {
        {1200, 0, true, 1172, LINK_OK},
        {1200, 0, true, 1173, LINK_NO_ROOM},
        {1200, 0, false, 1176, LINK_OK},
        {1200, 0, false, 1177, LINK_NO_ROOM},
        {1200, 8, true, 1148, LINK_OK},
        {1200, 8, true, 1149, LINK_NO_ROOM},
        {1200, 8, false, 1152, LINK_OK},
        {1200, 8, false, 1153, LINK_NO_ROOM},
        {66, 0, true, 38, LINK_OK},
        {66, 0, true, 39, LINK_NO_ROOM},
        // Sizes whose sums wrap 32-bit arithmetic to a small number.
        {1200, 0, true, 0xFFFFFFE4, LINK_NO_ROOM}, // 4 + size + 24 wraps to 0
        {1200, 0, true, 0xFFFFFFF0, LINK_NO_ROOM},
        {1200, 0, true, 0xFFFFFFFF, LINK_NO_ROOM},
        {1200, 0, true, 0x80000000, LINK_NO_ROOM},
        {1200, 0, false, 0xFFFFFFE8, LINK_NO_ROOM}, // 4 + size + 20 wraps to 0
        {1200, 0, false, 0xFFFFFFF0, LINK_NO_ROOM},
        {1200, 8, true, 0xFFFFFFCC, LINK_NO_ROOM}, // 28 + size + 24 wraps to 0
        {1200, 8, false, 0xFFFFFFD0, LINK_NO_ROOM},
    };
    std::vector<uint8_t> source(1200, 0x5C);
    for (const RoomCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.read ? "read " : "write ") << c.size << " behind "
                                        << c.before << ", limit " << c.limit);
        Guarded b(c.limit, 0);
        Guarded destination(c.size <= 1200 ? c.size : 0, 0);
        uint64_t first = 0;
        ASSERT_EQ(open_link(b.data(), c.limit), LINK_OK);
        if (c.before != 0) {
            ASSERT_EQ(read_into(0x0AEC, c.before, &first), LINK_OK);
        }
        const uint32_t at = queued();
        const uint32_t code = c.read ? read_into(0x10, c.size, destination.data())
                                     : write_from(0x10, c.size, source.data());
        EXPECT_EQ(code, c.code);
        if (code == LINK_OK) {
            EXPECT_EQ(queued(), at + (c.read ? 16 : 12) + c.size);
            EXPECT_GE(g_link.block_limit - queued(), 8u);
        } else {
            EXPECT_EQ(queued(), at); // the queue is as it was
        }
        const uint32_t sent = queued() - 4;
        ASSERT_EQ(exchange(), sent == 0 ? LINK_NOTHING_QUEUED : LINK_OK);
        if (sent != 0) {
            EXPECT_EQ(g_tap.wparam, sent);
        }
        EXPECT_EQ(g_peer.violations, 0u) << g_peer.violation;
        link_close();
        EXPECT_TRUE(b.guards_intact());
        EXPECT_TRUE(destination.guards_intact());
    }
}

// ---- Replies --------------------------------------------------------------------------------

// Three reads and two writes in one exchange, the last record a write, the reads into
// destinations spread over guarded memory: a destination moved by 64 bytes lands on guard bytes.
struct MixedExchange {
    static constexpr uint32_t at[3] = {16, 128, 224}; // of reads a, b, c in `memory`
    static constexpr uint32_t size[3] = {4, 8, 2};
    static constexpr uint32_t offset[3] = {0x3000, 0x3008, 0x3010};
    // Record positions in the block: R a, W, R b, R c, W; then the terminator.
    static constexpr uint32_t position[5] = {4, 24, 38, 62, 80};
    static constexpr uint32_t terminator = 94;
    Guarded memory{320, guard_byte};
    uint8_t served[3][8];

    MixedExchange() {
        for (int r = 0; r < 3; ++r) {
            for (uint32_t i = 0; i < 8; ++i) {
                served[r][i] = static_cast<uint8_t>(0x10 * (r + 1) + i + 1);
            }
            peer_put(offset[r], served[r], size[r]);
        }
    }

    void queue() {
        const uint16_t written = 0x7777;
        ASSERT_EQ(read_into(offset[0], size[0], memory.data() + at[0]), LINK_OK);
        ASSERT_EQ(write_from(0x3020, 2, &written), LINK_OK);
        ASSERT_EQ(read_into(offset[1], size[1], memory.data() + at[1]), LINK_OK);
        ASSERT_EQ(read_into(offset[2], size[2], memory.data() + at[2]), LINK_OK);
        ASSERT_EQ(write_from(0x3022, 2, &written), LINK_OK);
        ASSERT_EQ(queued(), terminator);
    }

    // Reads whose bit is set hold what the add-on served; every other byte is as it was.
    void expect_delivered(unsigned mask) const {
        std::vector<uint8_t> want(memory.size, guard_byte);
        for (int r = 0; r < 3; ++r) {
            if (mask & (1u << r)) {
                std::memcpy(want.data() + at[r], served[r], size[r]);
            }
        }
        EXPECT_EQ(std::vector<uint8_t>(memory.bytes.begin() + guard_size,
                                       memory.bytes.begin() + guard_size + memory.size),
                  want)
            << "delivered mask " << mask;
        EXPECT_TRUE(memory.guards_intact());
    }
};

struct RefusalCase {
    const char* what;
    bool vanish;
    bool peer_refuses;
    intptr_t reply; // else what the window answers
};

TEST_F(Link, RefusedReplyWritesNoDestinationAndEmptiesTheQueue) {
    const RefusalCase cases[] = {
        {"add-on refuses", false, true, 0}, {"answers 2", false, false, 2},
        {"answers -1", false, false, -1},   {"answers 0x101", false, false, 0x101},
        {"window gone", true, false, 0},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        peer_appear();
        open_default();
        MixedExchange x;
        x.queue();
        g_peer.knobs.refuse = c.peer_refuses;
        g_tap.override_reply = !c.peer_refuses && !c.vanish;
        g_tap.reply = c.reply;
        if (c.vanish) {
            remove_window();
        }
        EXPECT_EQ(exchange(), LINK_REFUSED);
        x.expect_delivered(0);
        EXPECT_EQ(g_link.block_start, block.data()); // still open
        EXPECT_EQ(g_link.next_pos, block.data() + 4);

        // The next exchange carries only what was queued after the refusal.
        g_peer.knobs.refuse = false;
        g_tap.override_reply = false;
        const uint32_t messages = g_tap.messages;
        uint16_t check = 0;
        ASSERT_EQ(read_into(0x0AEC, 2, &check), LINK_OK);
        if (c.vanish) {
            EXPECT_EQ(exchange(), LINK_REFUSED);
            EXPECT_EQ(g_tap.messages, messages);
        } else {
            ASSERT_EQ(exchange(), LINK_OK);
            EXPECT_EQ(g_tap.wparam, 18u);
            EXPECT_EQ(check, 1u);
        }
        link_close();
    }
}

// The link closed while its message is out (module_deinit run by the add-on's window, or by a
// message the host handles during the send), and perhaps opened again on another block with a
// record queued: the exchange answers LINK_NOT_OPEN, delivers nothing and leaves the new
// link's queue alone. When that message is open's own, open answers LINK_NOT_OPEN too and
// leaves the link opened inside it open: its failure path closes only the link it opened.
struct ClosedInsideCase {
    const char* what;
    bool reopen;
    bool inside_open; // the message is open's own exchange, not one of an open link
};

TEST_F(Link, LinkClosedInsideTheMessageDeliversNothing) {
    const ClosedInsideCase cases[] = {
        {"closed", false, false},
        {"closed and opened again", true, false},
        {"closed and opened again inside open's own exchange", true, true},
    };
    for (const ClosedInsideCase& c : cases) {
        SCOPED_TRACE(c.what);
        MixedExchange x;
        if (!c.inside_open) {
            open_default();
            x.queue();
        }
        Guarded other(1200, 0xEE);
        uint16_t check = 0;
        bool inside = false;
        g_tap.after = [&](uint8_t*, uint32_t) {
            if (inside) {
                return; // the message of the open below
            }
            inside = true;
            link_close();
            if (c.reopen) {
                ASSERT_EQ(open_link(other.data(), other.size), LINK_OK);
                ASSERT_EQ(read_into(0x0AEC, 2, &check), LINK_OK);
            }
        };
        if (c.inside_open) {
            EXPECT_EQ(open_link(block.data(), block.size), LINK_NOT_OPEN);
        } else {
            EXPECT_EQ(exchange(), LINK_NOT_OPEN);
            x.expect_delivered(0);
        }
        g_tap.after = nullptr;
        if (c.reopen) {
            EXPECT_EQ(g_link.block_start, other.data());
            EXPECT_NE(g_link.fsuipc_window, nullptr);
            EXPECT_EQ(g_link.next_pos, other.data() + 4 + 18) << "the new link's queue";
            ASSERT_EQ(exchange(), LINK_OK);
            EXPECT_EQ(check, 1u);
        } else {
            EXPECT_EQ(g_link.block_start, nullptr);
        }
        link_close();
        EXPECT_TRUE(other.guards_intact());
    }
}

struct BadTypeCase {
    int record; // 0 read a, 1 the first write, 2 read b, 3 read c, 4 the write after the last read
    uint32_t type;
    unsigned delivered;
};

TEST_F(Link, BadTypeEndsTheWalkThere) {
    const BadTypeCase cases[] = {
        {0, 7, 0b000},     {1, 3, 0b001}, {2, 0xFFFFFFFF, 0b001},
        {3, 0x100, 0b011}, {3, 7, 0b011}, {4, 3, 0b111},
    };
    for (const BadTypeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "record " << c.record << " type " << c.type);
        open_default();
        MixedExchange x;
        x.queue();
        const uint32_t pos = MixedExchange::position[c.record];
        g_tap.after = [&](uint8_t* b, uint32_t) { store32(b + pos, c.type); };
        EXPECT_EQ(exchange(), LINK_OK);
        g_tap.after = nullptr;
        x.expect_delivered(c.delivered);
        EXPECT_EQ(load32(block.data() + pos), 0u) << "the bad type field is zeroed";
        // Nothing else of the reply changed.
        for (uint32_t p : MixedExchange::position) {
            if (p != pos) {
                EXPECT_EQ(load32(block.data() + p), load32(&g_tap.sent[p]));
            }
        }
        EXPECT_EQ(load32(block.data() + MixedExchange::terminator), 0u);
        link_close();
    }
}

struct DamageCase {
    PeerCorruption corruption;
    int record;
    unsigned delivered;
    unsigned unsure; // reads that may or may not be delivered (random bytes)
};

TEST_F(Link, DamagedRepliesWriteNothingOutsideTheQueuedDestinations) {
    using P = PeerCorruption;
    const DamageCase cases[] = {
        {P::huge_size, 0, 0b000, 0},     {P::huge_size, 1, 0b001, 0},
        {P::huge_size, 2, 0b001, 0},     {P::huge_size, 3, 0b011, 0},
        {P::past_end_size, 0, 0b000, 0}, {P::past_end_size, 1, 0b001, 0},
        {P::past_end_size, 3, 0b011, 0}, {P::destination, 0, 0b000, 0},
        {P::destination, 2, 0b001, 0},   {P::destination, 3, 0b011, 0},
        {P::terminator, 0, 0b111, 0},    {P::garbage, 0, 0b000, 0b111},
        {P::garbage, 2, 0b001, 0b110},   {P::garbage, 3, 0b011, 0b100},
    };
    for (const DamageCase& c : cases) {
        for (uint32_t seed = 1; seed <= (c.corruption == P::garbage ? 64u : 1u); ++seed) {
            SCOPED_TRACE(testing::Message() << "corruption " << static_cast<int>(c.corruption)
                                            << " record " << c.record << " seed " << seed);
            std::memset(block.data(), 0xEE, block.size);
            open_default();
            MixedExchange x;
            x.queue();
            g_peer.knobs.corruption = c.corruption;
            g_peer.knobs.corrupt_record = static_cast<uint32_t>(c.record);
            g_peer.knobs.corrupt_from = g_peer.exchanges + 1;
            g_peer.knobs.garbage_seed = seed;
            EXPECT_EQ(exchange(), LINK_OK);
            g_peer.knobs.corruption = P::none;
            if (c.unsure == 0) {
                x.expect_delivered(c.delivered);
            } else {
                // Each read holds either its old bytes or what was served, nothing else.
                for (int r = 0; r < 3; ++r) {
                    const uint8_t* d = x.memory.data() + MixedExchange::at[r];
                    const bool old = std::all_of(d, d + MixedExchange::size[r],
                                                 [](uint8_t v) { return v == guard_byte; });
                    const bool served = std::memcmp(d, x.served[r], MixedExchange::size[r]) == 0;
                    if (c.unsure & (1u << r)) {
                        EXPECT_TRUE(old || served) << "read " << r;
                    } else {
                        EXPECT_TRUE((c.delivered >> r) & 1 ? served : old) << "read " << r;
                    }
                }
                for (uint32_t i = 0; i < x.memory.size; ++i) {
                    const bool inside =
                        (i >= 16 && i < 20) || (i >= 128 && i < 136) || (i >= 224 && i < 226);
                    if (!inside) {
                        ASSERT_EQ(x.memory.data()[i], guard_byte) << "byte " << i;
                    }
                }
                EXPECT_TRUE(x.memory.guards_intact());
            }
            // Nothing behind the terminator was touched.
            for (uint32_t i = MixedExchange::terminator + 4; i < block.size; ++i) {
                ASSERT_EQ(block.data()[i], 0xEE) << "block byte " << i;
            }
            link_close();
        }
    }
}

TEST_F(Link, EmptyReadAndReadWithoutDestination) {
    open_default();
    peer_put32(0x3000, 0x11223344);
    peer_put16(0x3010, 0x5566);
    Guarded empty(4, guard_byte);
    Guarded last(2, 0);
    ASSERT_EQ(read_into(0x3000, 0, empty.data()), LINK_OK);
    EXPECT_EQ(queued(), 4u + 16);
    ASSERT_EQ(read_into(0x3000, 4, nullptr), LINK_OK);
    ASSERT_EQ(read_into(0x3010, 2, last.data()), LINK_OK);
    ASSERT_EQ(exchange(), LINK_OK);
    EXPECT_EQ(g_tap.wparam, 16u + 20 + 18);
    // Both are sent, with their sizes and (null) destination as queued.
    EXPECT_EQ(load32(&g_tap.sent[12]), 0u);
    EXPECT_EQ(load32(&g_tap.sent[16]), addr(empty.data()));
    EXPECT_EQ(load32(&g_tap.sent[28]), 4u);
    EXPECT_EQ(load32(&g_tap.sent[32]), 0u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(empty.data()[i], guard_byte);
    }
    EXPECT_TRUE(empty.guards_intact());
    uint16_t got;
    std::memcpy(&got, last.data(), 2);
    EXPECT_EQ(got, 0x5566u) << "the walk goes on behind both";
    EXPECT_TRUE(last.guards_intact());
    EXPECT_EQ(g_peer.violations, 0u) << g_peer.violation;
}

TEST_F(Link, RecordsGoOutInQueueOrderAndWritesArrive) {
    open_default();
    peer_clear_log();
    const double speed = 123.5;
    const uint32_t one = 1;
    double before = 0;
    uint16_t firing = 0;
    peer_put16(0x09C4, 0x8000);
    ASSERT_EQ(read_into(0x09C4, 2, &firing), LINK_OK);
    ASSERT_EQ(write_from(0x39B0, 8, &speed), LINK_OK);
    ASSERT_EQ(read_into(0x39B0, 8, &before), LINK_OK); // served after the write before it
    ASSERT_EQ(write_from(0x3598, 4, &one), LINK_OK);
    ASSERT_EQ(write_from(0x3598, 0, &one), LINK_OK);
    ASSERT_EQ(exchange(), LINK_OK);
    EXPECT_EQ(g_tap.wparam, 18u + 20 + 24 + 16 + 12);
    const uint32_t want[][3] = {
        {1, 0x09C4, 2}, {2, 0x39B0, 8}, {1, 0x39B0, 8}, {2, 0x3598, 4}, {2, 0x3598, 0}};
    ASSERT_EQ(g_peer.log_count, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(g_peer.log[i].type, want[i][0]) << i;
        EXPECT_EQ(g_peer.log[i].offset, want[i][1]) << i;
        EXPECT_EQ(g_peer.log[i].size, want[i][2]) << i;
    }
    EXPECT_EQ(firing, 0x8000u);
    EXPECT_EQ(before, speed);
    EXPECT_EQ(peer_get_double(0x39B0), speed);
    EXPECT_EQ(peer_get32(0x3598), 1u);
}

} // namespace
