#include "standin/peer.h"

#include <xmmintrin.h>

#include <cstdio>
#include <cstring>

#include "fsuipc/wire.h"
#include "standin/fp_traps.h"
#include "standin/numbers.h"
#include "standin/system.h"

Peer g_peer;

namespace {

void violate(const char* what, uint32_t a) {
    // The post-increment tests the old count, so only the first violation is put in words; later
    // ones are only counted.
    if (g_peer.violations++ == 0) {
        std::snprintf(g_peer.violation, sizeof g_peer.violation, "exchange %u: %s (%u)",
                      g_peer.exchanges, what, a);
    }
}

uint32_t next_random() {
    // A zero state would stay zero under these shifts, so a fixed nonzero start replaces it. The
    // state is saved back into the knobs, so successive calls continue one sequence and
    // peer_knobs_reset restarts it.
    uint32_t x = g_peer.knobs.garbage_seed != 0 ? g_peer.knobs.garbage_seed : 0x9E3779B9u;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    g_peer.knobs.garbage_seed = x;
    return x;
}

// Checks the block as sent: header inside the module's code, records well formed and inside
// the offset memory, the terminator right behind them and wParam equal to their bytes.
bool check_block(const uint8_t* block, uint32_t sent) {
    const uint32_t header = load32(block);
    // A code_end of 0 means no range was set, and the header check is skipped.
    if (g_peer.code_end != 0 && (header < g_peer.code_begin || header >= g_peer.code_end)) {
        violate("header address outside the module's code", header);
        return false;
    }
    // The records fill the `sent` bytes after the header, and the 4-byte terminator sits at `end`.
    const uint32_t end = block_header_size + sent;
    uint32_t pos = block_header_size;
    while (pos < end) {
        WireRecord r;
        WireEnd why;
        if (!wire_next(block, end, pos, &r, &why)) {
            violate(wire_end_words(why), pos);
            return false;
        }
        // Compared by subtraction so that a huge size cannot wrap: offset 0xFFF0 with size 0x20
        // fails because 0x20 > 0x10, and size 0xFFFFFFF0 fails whatever the offset.
        if (r.offset >= peer_memory_size || r.size > peer_memory_size - r.offset) {
            violate("offset outside the offset memory", r.offset);
            return false;
        }
        if (r.type == record_read) {
            for (uint32_t i = 0; i < r.size; ++i) {
                if (block[r.data + i] != 0) {
                    violate("read record's data space not zero", pos);
                    return false;
                }
            }
        }
        pos = r.next;
    }
    // This is reached only when the records end exactly at `end`.
    if (load32(block + end) != 0) {
        violate("no terminator behind the records", end);
        return false;
    }
    return true;
}

void log_record(uint32_t type, uint32_t offset, uint32_t size, const uint8_t* data) {
    // Once full, the log silently drops records until peer_clear_log.
    if (g_peer.log_count >= peer_log_capacity) {
        return;
    }
    PeerRecordLog& r = g_peer.log[g_peer.log_count++];
    r = PeerRecordLog{g_peer.exchanges, type, offset, size, {}};
    // At most 8 bytes are kept; a shorter record leaves the rest zero from the {} above.
    std::memcpy(r.data, data, size < 8 ? size : 8);
}

// Serves a block that check_block passed: every read filled from the offset memory, every write
// applied to it.
void serve(uint8_t* block, uint32_t sent) {
    const uint32_t end = block_header_size + sent;
    WireRecord r;
    WireEnd why;
    // No bounds are checked here, because check_block already walked the same records. The loop
    // ends when wire_next answers false.
    for (uint32_t pos = block_header_size; wire_next(block, end, pos, &r, &why); pos = r.next) {
        uint8_t* const data = block + r.data;
        if (r.type == record_read) {
            // The log and on_write see `data` after the copy, so a read logs the value served and
            // a write logs the value applied.
            std::memcpy(data, g_peer.memory + r.offset, r.size);
        } else {
            std::memcpy(g_peer.memory + r.offset, data, r.size);
        }
        log_record(r.type, r.offset, r.size, data);
        if (r.type == record_write && g_peer.on_write != nullptr) {
            g_peer.on_write(g_peer.context, r.offset, r.size, data);
        }
    }
}

// Damages the served reply as the chosen corruption says, in record `corrupt_record`.
void corrupt(uint8_t* block, uint32_t sent) {
    const uint32_t end = block_header_size + sent;
    uint32_t pos = block_header_size;
    WireRecord r;
    WireEnd why;
    // Skips corrupt_record records. With fewer records, pos stops early, at or before end.
    for (uint32_t k = 0; k < g_peer.knobs.corrupt_record && wire_next(block, end, pos, &r, &why);
         ++k) {
        pos = r.next;
    }
    // Only the terminator corruption still applies when no record is left to damage.
    if (pos >= end && g_peer.knobs.corruption != PeerCorruption::terminator) {
        return;
    }
    switch (g_peer.knobs.corruption) {
    case PeerCorruption::none:
        break;
    case PeerCorruption::bad_type:
        // In a record, the word at pos is the type, pos+8 is the size and pos+12 is the
        // destination.
        store32(block + pos, 7);
        break;
    case PeerCorruption::huge_size:
        store32(block + pos + 8, 0xFFFFFFF0u);
        break;
    case PeerCorruption::past_end_size:
        store32(block + pos + 8, load32(block + pos + 8) + sent);
        break;
    case PeerCorruption::destination:
        if (load32(block + pos) == record_read) {
            store32(block + pos + 12, load32(block + pos + 12) + 64);
        }
        break;
    case PeerCorruption::terminator:
        // The terminator now reads as the start of another read record.
        store32(block + end, record_read);
        break;
    case PeerCorruption::garbage:
        // This runs through end+3, so the terminator is overwritten too; each byte takes one new
        // random number.
        for (uint32_t i = pos; i < end + 4; ++i) {
            block[i] = static_cast<uint8_t>(next_random());
        }
        break;
    }
}

// The window's procedure: the procedure in front of the add-on, if any, or the add-on itself.
intptr_t peer_window(void* context, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    // MXCSR is read before anything here computes, so it shows the state the sender left.
    if (fp_trap_flag_raised(_mm_getcsr())) {
        ++g_peer.trap_flags; // the sender computed in a state in which a processor traps
    }
    if (g_peer.front != nullptr) {
        // The front procedure must call peer_message itself, or the block is neither checked nor
        // served.
        return g_peer.front(context, message, wparam, lparam);
    }
    return peer_message(context, message, wparam, lparam);
}

} // namespace

intptr_t peer_message(void*, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    // Other messages get 0 and are not counted as exchanges.
    if (message != addon_message) {
        return 0;
    }
    // Counted before the checks, so refused and invalid blocks still get an exchange number from
    // 1.
    ++g_peer.exchanges;
    auto* block = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(lparam));
    const auto sent = static_cast<uint32_t>(wparam);
    g_peer.record_bytes += sent;
    if (block == nullptr || !check_block(block, sent)) {
        return 0;
    }
    const uint32_t n = g_peer.exchanges;
    // Because n is at least 1 here, a refuse_only of 0 matches nothing. With refuse_from 3,
    // exchanges 3, 4 and later are refused.
    if (g_peer.knobs.refuse || (g_peer.knobs.refuse_from != 0 && n >= g_peer.knobs.refuse_from) ||
        g_peer.knobs.refuse_only == n) {
        return 0;
    }
    // The observer runs before the stamps below, so anything it puts at those two offsets is
    // overwritten.
    if (g_peer.on_exchange != nullptr) {
        g_peer.on_exchange(g_peer.context);
    }
    peer_put32(off_addon_version, g_peer.version);
    peer_put32(off_sim_code, g_peer.sim_word);
    // Served after the stamps, so reads of the version and simulator words see the stamped values.
    serve(block, sent);
    // A corrupt_from of 0 or 1 corrupts from the first exchange on.
    if (g_peer.knobs.corruption != PeerCorruption::none && n >= g_peer.knobs.corrupt_from) {
        corrupt(block, sent);
    }
    if (g_peer.knobs.reenter != nullptr && n == g_peer.knobs.reenter_at) {
        g_peer.knobs.reenter();
    }
    if (g_peer.knobs.leave_mxcsr != 0) {
        _mm_setcsr(g_peer.knobs.leave_mxcsr);
    }
    return 1;
}

void peer_start() {
    // Stopping first destroys any window and zeroes memory, knobs, hooks and log before the
    // defaults are set.
    peer_stop();
    g_peer.version = addon_version;
    g_peer.sim_word = addon_mark << 16;
    peer_put16(off_connect_check, 1);
    peer_appear();
}

void peer_appear() {
    // Only creates a window when none exists, so calling it twice makes one window.
    if (g_peer.window == nullptr) {
        // &g_peer becomes the context that peer_window, and so the front procedure, receive.
        g_peer.window = system_create_peer_window(addon_window_class, &peer_window, &g_peer);
    }
}

void peer_vanish() {
    if (g_peer.window != nullptr) {
        system_destroy_peer_window(g_peer.window);
        g_peer.window = nullptr;
    }
}

void peer_stop() {
    peer_vanish();
    // The code range survives the wipe, since it belongs to the loaded module rather than to one
    // run of the add-on.
    const uintptr_t begin = g_peer.code_begin;
    const uintptr_t end = g_peer.code_end;
    std::memset(static_cast<void*>(&g_peer), 0, sizeof g_peer);
    g_peer.code_begin = begin;
    g_peer.code_end = end;
}

void peer_knobs_reset() {
    g_peer.knobs = PeerKnobs{};
}

void peer_set_code_range(uintptr_t begin, uintptr_t end) {
    g_peer.code_begin = begin;
    g_peer.code_end = end;
}

void peer_put(uint32_t offset, const void* data, uint32_t size) {
    // Out-of-range puts are ignored, with the same wrap-free test as check_block.
    if (offset < peer_memory_size && size <= peer_memory_size - offset) {
        std::memcpy(g_peer.memory + offset, data, size);
    }
}
void peer_put16(uint32_t offset, uint16_t value) {
    peer_put(offset, &value, 2);
}
void peer_put32(uint32_t offset, uint32_t value) {
    peer_put(offset, &value, 4);
}
void peer_put_double(uint32_t offset, double value) {
    peer_put(offset, &value, 8);
}

// Compared so that an offset near 2^32 cannot wrap past the check.
uint16_t peer_get16(uint32_t offset) {
    uint16_t v = 0;
    // Out of range answers 0: offset 0xFFFF is above 0xFFFE, so nothing is read.
    if (offset <= peer_memory_size - 2) {
        std::memcpy(&v, g_peer.memory + offset, 2);
    }
    return v;
}
uint32_t peer_get32(uint32_t offset) {
    uint32_t v = 0;
    if (offset <= peer_memory_size - 4) {
        std::memcpy(&v, g_peer.memory + offset, 4);
    }
    return v;
}
double peer_get_double(uint32_t offset) {
    double v = 0;
    if (offset <= peer_memory_size - 8) {
        std::memcpy(&v, g_peer.memory + offset, 8);
    }
    return v;
}

void peer_clear_log() {
    // Only the log is emptied; the exchange count and other counters keep running.
    g_peer.log_count = 0;
}
