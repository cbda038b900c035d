/*
 * Watches the module from outside without changing what it sees. A front procedure inspects each
 * block before peer_message serves it, and a host hook checks each raised key event.
 * watch_host_log checks the host's call log after the fact. Every finding adds to one break count,
 * and only the first is put in words. watch_reset must run before watch_peer_start, and
 * watch_peer_start must follow peer_start inside itself, because peer_start wipes the front
 * procedure.
 */
#include "standin/watch.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "fsuipc/wire.h"
#include "standin/numbers.h"
#include "standin/host.h"
#include "standin/peer.h"

Watch g_watch;

namespace {

void broken(const char* what, uint32_t a, uint32_t b = 0) {
    // The post-increment tests the old count, so only the first break is described.
    if (g_watch.breaks++ == 0) {
        std::snprintf(g_watch.first, sizeof g_watch.first, "%s (0x%X, %u)", what, a, b);
    }
}

// Whether one of engines 1 to 4 has `value` in a per-engine table.
bool in_table(const uint32_t (&table)[5], uint32_t value) {
    // Entry 0 of each table is never looked at.
    for (int n = 1; n <= world_engines; ++n) {
        if (table[n] == value) {
            return true;
        }
    }
    return false;
}

void inspect_block(const uint8_t* block, uint32_t sent) {
    ++g_watch.blocks;
    // A null block still counts as a block.
    if (block == nullptr) {
        broken("null block", 0);
        return;
    }
    const uint32_t end = block_header_size + sent;
    uint32_t pos = block_header_size;
    // Disallowed records are reported and walking goes on; only a record wire_next rejects stops
    // the walk.
    while (pos < end) {
        ++g_watch.records;
        WireRecord r;
        WireEnd why;
        if (!wire_next(block, end, pos, &r, &why)) {
            broken(wire_end_words(why), pos);
            return;
        }
        if (r.type == record_read) {
            if (!watch_read_allowed(r.offset, r.size)) {
                broken("read outside the offset map", r.offset, r.size);
            }
        } else {
            if (!watch_write_allowed(r.offset, r.size)) {
                broken("write outside the offset map", r.offset, r.size);
            }
            // Only 8-byte writes are read as doubles; memcpy avoids an unaligned load from the
            // block.
            if (r.size == 8) {
                double value;
                std::memcpy(&value, block + r.data, 8);
                if (!std::isfinite(value)) {
                    broken("non-finite double written", r.offset);
                }
            }
        }
        pos = r.next;
    }
    // This is reached only when every record parsed.
    if (load32(block + end) != 0) {
        broken("no terminator", end);
    }
}

intptr_t inspecting_proc(void* context, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (message == addon_message) {
        inspect_block(reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(lparam)),
                      static_cast<uint32_t>(wparam));
    }
    // Every message is handed on unchanged, so the add-on answers as it would without the watch.
    return peer_message(context, message, wparam, lparam);
}

void on_raise(void*, uint32_t event) {
    ++g_watch.events;
    if (!watch_event_allowed(event)) {
        broken("key event outside the catalogue", event);
    }
}

} // namespace

// Allowed reads by size: for example, a firing-word offset is allowed at size 2 but breaks at size
// 8.
bool watch_read_allowed(uint32_t offset, uint32_t size) {
    switch (size) {
    case 2:
        return in_table(off_firing, offset) || offset == off_connect_check || offset == off_scaler;
    case 4:
        return offset == off_addon_version || offset == off_sim_code;
    case 8:
        return in_table(off_speed, offset) || offset == off_k_factor;
    default:
        return false;
    }
}

// Allowed writes by size: the client version (2 bytes), handover words (4) and the four 8-byte
// per-engine families.
bool watch_write_allowed(uint32_t offset, uint32_t size) {
    switch (size) {
    case 2:
        return offset == off_client_version;
    case 4:
        return in_table(off_handover, offset);
    case 8:
        return in_table(off_spin_per_k, offset) || in_table(off_spin_out, offset) ||
               in_table(off_speed, offset) || in_table(off_spin_out_b, offset);
    default:
        return false;
    }
}

bool watch_event_allowed(uint32_t event) {
    if (event == ev_replay_tail || event == ev_arm_check_low || event == ev_arming ||
        event == ev_open || event == ev_confirm || in_table(ev_select, event)) {
        return true;
    }
    return in_table(ev_hold, event) || in_table(ev_phase1_end, event) ||
           in_table(ev_phase23, event) || in_table(ev_firing_check, event) ||
           in_table(ev_phase3_entry, event);
}

// Allows three fixed tokens plus, for each engine, its running, switch and firing-check tokens.
bool watch_token_allowed(uint32_t token) {
    if (token == tok_sim_time || token == tok_count || token == tok_arm_check) {
        return true;
    }
    for (int n = 1; n <= world_engines; ++n) {
        if (token == tok_running[n] || token == tok_switch[n] || token == tok_firing_check[n]) {
            return true;
        }
    }
    return false;
}

void watch_reset() {
    g_watch = Watch{};
    // This replaces any on_raise hook set before.
    g_host.on_raise = &on_raise;
    g_host.on_raise_context = nullptr;
}

// The front procedure is set after peer_start because peer_start zeroes g_peer. The K factor and
// scaler are seeded so the module's reads of them find these values instead of zero.
void watch_peer_start() {
    peer_start();
    g_peer.front = &inspecting_proc;
    peer_put_double(off_k_factor, 1.0);
    peer_put16(off_scaler, 16384);
}

void watch_host_log() {
    for (int i = 0; i < g_host.log_count; ++i) {
        const HostCall& c = g_host.log[i];
        // The else-if chain gives each log entry at most one break.
        if (c.kind == HostCallKind::refresh_var && !watch_token_allowed(c.a)) {
            broken("refresh of a token outside the catalogue", c.a);
        } else if (c.kind == HostCallKind::set_named_var && !std::isfinite(c.value)) {
            broken("non-finite named-variable value", c.a);
        } else if ((c.kind == HostCallKind::find_named_var ||
                    c.kind == HostCallKind::register_named_var) &&
                   std::strcmp(c.name, var_energr) != 0) {
            broken("named variable other than EnergR", 0);
        }
    }
    // The log is cleared so that the next call checks only newer calls.
    host_clear_log();
}
