#include "standin/watch.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "fsuipc/link.h"
#include "fsuipc/wire.h"
#include "module/catalogue.h"
#include "module/start_state.h"
#include "standin/host.h"
#include "standin/peer.h"

Watch g_watch;

namespace {

void broken(const char* what, uint32_t a, uint32_t b = 0) {
    if (g_watch.breaks++ == 0) {
        std::snprintf(g_watch.first, sizeof g_watch.first, "%s (0x%X, %u)", what, a, b);
    }
}

bool in_family(const EngineOffsets& family, uint32_t offset) {
    for (int n = 1; n <= max_engine; ++n) {
        if (family.at[n] == offset) {
            return true;
        }
    }
    return false;
}

bool in_events(const EngineEvents& events, uint32_t event) {
    for (int n = 1; n <= max_engine; ++n) {
        if (events.at[n] == event) {
            return true;
        }
    }
    return false;
}

void inspect_block(const uint8_t* block, uint32_t sent) {
    ++g_watch.blocks;
    if (block == nullptr) {
        broken("null block", 0);
        return;
    }
    const uint32_t end = block_header_size + sent;
    uint32_t pos = block_header_size;
    while (pos < end) {
        ++g_watch.records;
        WireRecord r;
        WireEnd why;
        if (!wire_next(block, end, pos, &r, &why)) {
            if (end - pos < sizeof(WriteRecordHeader)) {
                broken("record header past the sent bytes", pos);
            } else if (why == WireEnd::truncated) {
                broken("record past the sent bytes", pos);
            } else {
                broken("bad record type", load32(block + pos));
            }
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
    if (load32(block + end) != 0) {
        broken("no terminator", end);
    }
}

intptr_t inspecting_proc(void* context, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    if (message == link_message) {
        inspect_block(reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(lparam)),
                      static_cast<uint32_t>(wparam));
    }
    return peer_message(context, message, wparam, lparam);
}

void on_raise(void*, uint32_t event) {
    ++g_watch.events;
    if (!watch_event_allowed(event)) {
        broken("key event outside the catalogue", event);
    }
}

} // namespace

bool watch_read_allowed(uint32_t offset, uint32_t size) {
    switch (size) {
    case 2:
        return in_family(firing_offset, offset) || offset == connect_check_offset ||
               offset == scaler_offset;
    case 4:
        return offset == peer_version_offset || offset == sim_code_offset;
    case 8:
        return in_family(speed_offset, offset) || offset == k_factor_offset;
    default:
        return false;
    }
}

bool watch_write_allowed(uint32_t offset, uint32_t size) {
    switch (size) {
    case 2:
        return offset == client_version_offset;
    case 4:
        return in_family(handover_offset, offset);
    case 8:
        return in_family(spin_per_k_offset, offset) || in_family(spin_out_offset, offset) ||
               in_family(speed_offset, offset) || in_family(spin_out_b_offset, offset);
    default:
        return false;
    }
}

bool watch_event_allowed(uint32_t event) {
    if (event == key::replay_tail || event == key::arm_check_low || event == key::arming ||
        event == key::open_sequence || event == key::confirm ||
        (event >= key::select_engine_1 && event < key::select_engine_1 + max_engine)) {
        return true;
    }
    return in_events(hold_step_event, event) || in_events(phase1_end_event, event) ||
           in_events(phase23_step_event, event) || in_events(firing_check_event, event) ||
           in_events(phase3_entry_event, event);
}

bool watch_token_allowed(uint32_t token) {
    if (token == token::sim_time || token == token::engine_count || token == token::arm_check) {
        return true;
    }
    for (int n = 1; n <= max_engine; ++n) {
        if (token == token::engine_running.at[n] || token == token::switch_value.at[n] ||
            token == token::firing_check.at[n]) {
            return true;
        }
    }
    return false;
}

void watch_reset() {
    g_watch = Watch{};
    g_host.on_raise = &on_raise;
    g_host.on_raise_context = nullptr;
}

void watch_peer_start() {
    peer_start();
    g_peer.front = &inspecting_proc;
    peer_put_double(k_factor_offset, 1.0);
    peer_put16(scaler_offset, 16384);
}

void watch_host_log() {
    for (int i = 0; i < g_host.log_count; ++i) {
        const HostCall& c = g_host.log[i];
        if (c.kind == HostCallKind::refresh_var && !watch_token_allowed(c.a)) {
            broken("refresh of a token outside the catalogue", c.a);
        } else if (c.kind == HostCallKind::set_named_var && !std::isfinite(c.value)) {
            broken("non-finite named-variable value", c.a);
        } else if ((c.kind == HostCallKind::find_named_var ||
                    c.kind == HostCallKind::register_named_var) &&
                   std::strcmp(c.name, "EnergR") != 0) {
            broken("named variable other than EnergR", 0);
        }
    }
    host_clear_log();
}
