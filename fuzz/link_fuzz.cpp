// Arbitrary sequences of FSUIPC client calls (open, read, write, exchange, close, with any
// sizes, offsets and blocks) against the add-on's "UIPCMAIN" window with a procedure in front of
// it that answers every message as the input says: served by the stand-in add-on, refused, or
// with any bytes of the block overwritten.
//
// What must hold whatever the reply: the client touches no byte outside the block it was lent
// (ASan: the block is a heap allocation of exactly the bytes the link may use), writes no byte
// outside the destinations it queued for this exchange (canaries: every other byte of the
// destination arena), changes no byte of the reply but one type field that it zeroes, stores a
// result code on every path, and every block it sends is well formed. A reply served unchanged
// delivers every queued read, in order.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fsuipc/link.h"
#include "fsuipc/wire.h"
#include "platform/native.h"
#include "standin/peer.h"
#include "standin/system.h"

namespace {

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);          \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

constexpr uint32_t unset_code = 0xDEADBEEF;
constexpr uint32_t arena_size = 0x8000; // where every read's destination lies
constexpr uint8_t canary = 0x5A;

// One queued record, as this program queued it.
struct Queued {
    uint32_t position; // of its header in the block
    uint32_t type;
    uint32_t offset;
    uint32_t size;
    uint8_t* destination; // reads only
};

enum class Reply : uint8_t { served, refused, patched, replaced };

struct Run {
    FuzzedDataProvider* in;
    uint8_t* block;       // the block lent to the open link, or null
    uint32_t block_bytes; // allocated: exactly what the link may use
    uint8_t* arena;       // heap, allocated once
    uint8_t* source;      // heap, allocated once: arena_size bytes every write copies from
    std::vector<Queued> queue;
    bool in_open; // the message comes from inside link_open
    uint32_t messages;
    intptr_t reply;
    Reply reply_kind;
    std::vector<uint8_t> after_reply; // the block as the window handed it back
    uintptr_t code_begin, code_end;
};

Run g_run;

uint32_t pick_size(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return in.ConsumeIntegralInRange<uint32_t>(0, 16);
    case 1:
        return in.ConsumeIntegralInRange<uint32_t>(0, 1200);
    case 2:
        return in.ConsumeIntegralInRange<uint32_t>(0, 0x8000);
    default:
        return in.ConsumeIntegral<uint32_t>();
    }
}

uint32_t pick_offset(FuzzedDataProvider& in) {
    return in.ConsumeBool() ? in.ConsumeIntegralInRange<uint32_t>(0, 0xFFFF)
                            : in.ConsumeIntegral<uint32_t>();
}

bool all_in_memory() {
    for (const Queued& q : g_run.queue) {
        if (q.offset >= peer_memory_size || q.size > peer_memory_size - q.offset) {
            return false;
        }
    }
    return true;
}

// The block as it arrives: the header inside this program's code, the records as queued (data
// spaces of reads zero), wParam their bytes and a zero terminator behind them.
void check_sent(const uint8_t* block, uint32_t sent) {
    const uint32_t header = load32(block);
    CHECK(header >= g_run.code_begin && header < g_run.code_end);
    CHECK(load32(block + 4 + sent) == 0);
    if (g_run.in_open) {
        CHECK(sent == 54);
        return;
    }
    const uint32_t end = block_header_size + sent;
    uint32_t pos = block_header_size;
    for (const Queued& q : g_run.queue) {
        WireRecord r;
        WireEnd why;
        CHECK(wire_next(block, end, pos, &r, &why));
        CHECK(r.position == q.position && r.type == q.type && r.offset == q.offset &&
              r.size == q.size);
        if (r.type == record_read) {
            CHECK(r.destination ==
                  static_cast<uint32_t>(reinterpret_cast<uintptr_t>(q.destination)));
            for (uint32_t i = 0; i < r.size; ++i) {
                CHECK(block[r.data + i] == 0);
            }
        } else {
            CHECK(std::memcmp(block + r.data, g_run.source, r.size) == 0);
        }
        pos = r.next;
    }
    CHECK(pos == end);
}

intptr_t window_proc(void* context, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    FuzzedDataProvider& in = *g_run.in;
    ++g_run.messages;
    CHECK(message == link_message);
    auto* block = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(lparam));
    CHECK(block == g_run.block);
    const auto sent = static_cast<uint32_t>(wparam);
    CHECK(sent + 8 <= g_run.block_bytes);
    check_sent(block, sent);

    g_run.reply_kind = static_cast<Reply>(in.ConsumeIntegralInRange<uint8_t>(0, 3));
    intptr_t reply = 1;
    switch (g_run.reply_kind) {
    case Reply::served: {
        const uint32_t violations = g_peer.violations;
        reply = peer_message(context, message, wparam, lparam);
        if (g_run.in_open || all_in_memory()) {
            if (g_peer.violations != violations) {
                std::fprintf(stderr, "add-on: %s\n", g_peer.violation);
            }
            CHECK(g_peer.violations == violations && reply == 1);
        }
        break;
    }
    case Reply::refused:
        reply = static_cast<intptr_t>(in.ConsumeIntegral<uint32_t>());
        if (reply == 1) {
            reply = 0;
        }
        break;
    case Reply::patched: {
        // Served, then a few runs of bytes anywhere in the block changed.
        peer_message(context, message, wparam, lparam);
        const int patches = in.ConsumeIntegralInRange<int>(1, 8);
        for (int p = 0; p < patches; ++p) {
            // Mostly inside what was sent, sometimes anywhere in the block.
            const uint32_t span = in.ConsumeBool() ? sent + 8 : g_run.block_bytes;
            const uint32_t at = in.ConsumeIntegralInRange<uint32_t>(0, span - 1);
            const size_t length = in.ConsumeIntegralInRange<size_t>(1, 8);
            const std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(length);
            for (size_t i = 0; i < bytes.size() && at + i < g_run.block_bytes; ++i) {
                block[at + i] = bytes[i];
            }
        }
        reply = in.ConsumeBool() ? 1 : static_cast<intptr_t>(in.ConsumeIntegral<int32_t>());
        break;
    }
    case Reply::replaced: {
        // Not served: every byte of the records and the terminator from the input.
        const std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(sent + 4);
        if (!bytes.empty()) {
            std::memcpy(block + 4, bytes.data(), bytes.size());
        }
        break;
    }
    }
    g_run.after_reply.assign(block, block + g_run.block_bytes);
    g_run.reply = reply;
    return reply;
}

void free_block() {
    delete[] g_run.block;
    g_run.block = nullptr;
    g_run.block_bytes = 0;
}

uint32_t queued_bytes() {
    return static_cast<uint32_t>(g_link.next_pos - g_link.block_start);
}

bool is_open() {
    return g_link.block_start != nullptr;
}

void do_open(FuzzedDataProvider& in) {
    const bool was_open = is_open();
    const LinkState before = g_link;
    uint32_t size;
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        size = in.ConsumeIntegralInRange<uint32_t>(0, 100);
        break;
    case 1:
        size = 1200;
        break;
    case 2:
        size = in.ConsumeIntegralInRange<uint32_t>(link_max_block - 8, link_max_block + 8);
        break;
    default:
        size = in.ConsumeIntegral<uint32_t>();
        break;
    }
    const bool null_block = in.ConsumeIntegralInRange<int>(0, 15) == 0;
    const uint32_t wanted = in.ConsumeBool() ? 0 : in.ConsumeIntegralInRange<uint32_t>(0, 0x10001);

    uint8_t* block = nullptr;
    uint32_t bytes = size < link_max_block ? size : link_max_block;
    if (!null_block && !was_open) {
        block = new uint8_t[bytes];
        std::memset(block, in.ConsumeIntegral<uint8_t>(), bytes);
        g_run.block = block;
        g_run.block_bytes = bytes;
    }
    const std::vector<uint8_t> arena_before(g_run.arena, g_run.arena + arena_size);
    g_run.in_open = true;
    const uint32_t messages = g_run.messages;
    uint32_t code = unset_code;
    const uint32_t ok = link_open(wanted, &code, block, size);
    g_run.in_open = false;
    CHECK(code != unset_code && ok == (code == LINK_OK ? 1u : 0u));
    CHECK(std::memcmp(g_run.arena, arena_before.data(), arena_size) == 0);

    if (was_open) {
        CHECK(code == LINK_ALREADY_OPEN);
        CHECK(std::memcmp(&before, &g_link, sizeof before) == 0);
        CHECK(g_run.messages == messages);
        return;
    }
    g_run.queue.clear();
    if (block == nullptr || size < link_min_block) {
        CHECK(code == LINK_BAD_BLOCK);
    }
    if (g_run.messages == messages) {
        CHECK(code == LINK_BAD_BLOCK || code == LINK_NO_WINDOW || code == LINK_NO_ROOM);
    }
    if (code == LINK_NO_ROOM) {
        CHECK(size < 66);
    }
    if (ok) {
        CHECK(g_link.block_start == block && g_link.next_pos == block + 4);
        CHECK(g_link.block_limit == bytes && size >= 66);
        CHECK(g_link.peer_version >= link_min_peer_version && g_link.sim_code <= 0xFFFF);
        CHECK(wanted == 0 || wanted == g_link.sim_code);
    } else {
        CHECK(!is_open());
        if (g_run.block == block) {
            free_block(); // a later use of it by the client is a use after free
        }
    }
}

void do_close() {
    link_close();
    CHECK(!is_open() && g_link.fsuipc_window == nullptr);
    free_block();
    g_run.queue.clear();
}

void do_queue(FuzzedDataProvider& in, bool read) {
    const uint32_t offset = pick_offset(in);
    const uint32_t size = pick_size(in);
    uint8_t* destination = nullptr;
    if (read && size <= arena_size && in.ConsumeIntegralInRange<int>(0, 7) != 0) {
        destination = g_run.arena + in.ConsumeIntegralInRange<uint32_t>(0, arena_size - size);
    }
    const bool open = is_open();
    const uint32_t at = open ? queued_bytes() : 0;
    uint32_t code = unset_code;
    const uint32_t ok = read ? link_read(offset, size, destination, &code)
                             : link_write(offset, size, g_run.source, &code);
    CHECK(code != unset_code && ok == (code == LINK_OK ? 1u : 0u));
    if (!open) {
        CHECK(code == LINK_NOT_OPEN);
        return;
    }
    const uint32_t head = wire_header_size(read ? record_read : record_write);
    const bool fits = uint64_t{at} + head + size + 8 <= g_link.block_limit;
    CHECK(code == (fits ? LINK_OK : LINK_NO_ROOM));
    if (ok) {
        CHECK(queued_bytes() == at + head + size);
        g_run.queue.push_back(
            Queued{at, read ? record_read : record_write, offset, size, destination});
    } else {
        CHECK(queued_bytes() == at);
    }
}

void do_exchange() {
    const bool open = is_open();
    const uint32_t messages = g_run.messages;
    const std::vector<uint8_t> arena_before(g_run.arena, g_run.arena + arena_size);
    const uint32_t sent = open ? queued_bytes() - 4 : 0;
    uint32_t code = unset_code;
    const uint32_t ok = link_exchange(&code);
    CHECK(code != unset_code && ok == (code == LINK_OK ? 1u : 0u));
    if (!open) {
        CHECK(code == LINK_NOT_OPEN && g_run.messages == messages);
        return;
    }
    if (g_run.queue.empty()) {
        CHECK(code == LINK_NOTHING_QUEUED && g_run.messages == messages);
        return;
    }
    const bool sent_message = g_run.messages == messages + 1;
    // A window gone answers 0 without the procedure running.
    const intptr_t reply = sent_message ? g_run.reply : 0;
    CHECK(g_link.next_pos == g_link.block_start + 4);
    if (reply != 1) {
        CHECK(code == LINK_REFUSED);
        CHECK(std::memcmp(g_run.arena, arena_before.data(), arena_size) == 0);
        g_run.queue.clear();
        return;
    }
    CHECK(code == LINK_OK);

    // The reply: at most one 4-byte field, inside the records and terminator, set to zero.
    const uint8_t* block = g_run.block;
    const uint8_t* handed = g_run.after_reply.data();
    uint32_t first = UINT32_MAX, last = 0;
    for (uint32_t i = 0; i < g_run.block_bytes; ++i) {
        if (block[i] != handed[i]) {
            first = first == UINT32_MAX ? i : first;
            last = i;
        }
    }
    if (first != UINT32_MAX) {
        CHECK(first >= 4 && last < 4 + sent + 4 && last - first < 4);
        for (uint32_t i = first; i <= last; ++i) {
            CHECK(block[i] == 0);
        }
    }

    // Destinations: the arena changes only inside what this exchange queued.
    std::vector<uint8_t> may(arena_size, 0);
    std::vector<uint8_t> want(arena_before);
    for (const Queued& q : g_run.queue) {
        if (q.type == record_read && q.destination != nullptr) {
            const auto at = static_cast<uint32_t>(q.destination - g_run.arena);
            std::memset(may.data() + at, 1, q.size);
            std::memcpy(want.data() + at, handed + q.position + 16, q.size);
        }
    }
    for (uint32_t i = 0; i < arena_size; ++i) {
        CHECK(may[i] || g_run.arena[i] == arena_before[i]);
    }
    if (g_run.reply_kind == Reply::served) {
        // Served unchanged: every read delivered, in queue order.
        CHECK(std::memcmp(g_run.arena, want.data(), arena_size) == 0);
    }
    g_run.queue.clear();
}

void reset(FuzzedDataProvider& in) {
    link_close();
    free_block();
    g_run.queue.clear();
    native_reset();
    std::memset(g_peer.memory, 0, sizeof g_peer.memory);
    g_peer.window = nullptr;
    g_peer.front = &window_proc; // the add-on's window answers as the input says
    peer_knobs_reset();
    g_peer.on_write = nullptr;
    g_peer.on_exchange = nullptr;
    g_peer.exchanges = 0;
    g_peer.violations = 0;
    g_peer.log_count = 0;
    system_program_code_range(&g_run.code_begin, &g_run.code_end);
    peer_set_code_range(g_run.code_begin, g_run.code_end);
    g_peer.version = in.ConsumeIntegralInRange<int>(0, 7) != 0
                         ? link_min_peer_version + in.ConsumeIntegralInRange<uint32_t>(0, 1)
                         : in.ConsumeIntegral<uint32_t>();
    g_peer.sim_word = in.ConsumeIntegralInRange<int>(0, 7) != 0
                          ? (link_peer_mark << 16) | in.ConsumeIntegralInRange<uint32_t>(0, 3)
                          : in.ConsumeIntegral<uint32_t>();
    if (g_run.arena == nullptr) {
        g_run.arena = new uint8_t[arena_size];
        g_run.source = new uint8_t[arena_size];
        for (uint32_t i = 0; i < arena_size; ++i) {
            g_run.source[i] = static_cast<uint8_t>(i * 31 + 7);
        }
    }
    std::memset(g_run.arena, canary, arena_size);
    peer_appear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    g_run.in = &in;
    reset(in);
    for (int step = 0; step < 64 && in.remaining_bytes() > 0; ++step) {
        switch (in.ConsumeIntegralInRange<int>(0, 7)) {
        case 0:
            do_open(in);
            break;
        case 1:
            do_close();
            break;
        case 2:
        case 3:
            do_queue(in, true);
            break;
        case 4:
            do_queue(in, false);
            break;
        case 5:
        case 6:
            do_exchange();
            break;
        default:
            if (g_peer.window != nullptr) {
                peer_vanish();
            } else {
                peer_appear();
            }
            break;
        }
    }
    do_close();
    return 0;
}
