// The whole module under arbitrary host input: each input is a program of operations on the
// stand-in host, add-on and keyboard (periodic calls at any simulator time, variable values,
// key events, keystrokes, add-on replies and misbehaviour, module_init and module_deinit),
// run through the module's real entry points. After every operation the invariants of
// standin/watch.h hold and the add-on saw no protocol break; after the input the module, shut
// down, holds no registration and no hook. Any break stops the run.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "standin/engine_world.h"
#include "standin/fixture.h"
#include "standin/keyboard.h"
#include "standin/numbers.h"
#include "standin/reader.h"
#include "standin/watch.h"

namespace {

struct Input {
    const uint8_t* p;
    size_t left;

    uint8_t byte() {
        if (left == 0) {
            return 0;
        }
        --left;
        return *p++;
    }
    uint32_t word() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v |= uint32_t{byte()} << (8 * i);
        }
        return v;
    }
    double raw_double() {
        uint64_t bits = word();
        bits |= uint64_t{word()} << 32;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
};

[[noreturn]] void stop(const char* what, const char* detail) {
    std::fprintf(stderr, "module_fuzz: %s: %s\n", what, detail);
    std::abort();
}

void check() {
    watch_host_log();
    if (g_watch.breaks != 0) {
        stop("invariant broken", g_watch.first);
    }
    if (g_peer.violations != 0) {
        stop("add-on protocol broken", g_peer.violation);
    }
    peer_clear_log();
}

// A value a simulator variable or an FSUIPC double may take, the odd ones included.
double value(Input& in) {
    static const double values[] = {0.0,
                                    1.0,
                                    -0.0,
                                    0.5,
                                    2.0,
                                    2.5,
                                    3.0,
                                    4.0,
                                    5.0,
                                    -1.0,
                                    400.0,
                                    std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(),
                                    1e308,
                                    std::numeric_limits<double>::denorm_min()};
    const uint8_t b = in.byte();
    return b < 240 ? values[b % 16] : in.raw_double();
}

uint32_t token_of(uint8_t b) {
    static const uint32_t tokens[] = {tok_count,           tok_arm_check,       tok_running[1],
                                      tok_running[2],      tok_running[3],      tok_running[4],
                                      tok_switch[1],       tok_switch[2],       tok_switch[3],
                                      tok_switch[4],       tok_firing_check[1], tok_firing_check[2],
                                      tok_firing_check[3], tok_firing_check[4]};
    return tokens[b % (sizeof tokens / sizeof tokens[0])];
}

uint32_t event_of(Input& in) {
    static const uint32_t events[] = {
        ev_open,      ev_select[1], ev_select[2],   ev_select[3],
        ev_select[4], ev_confirm,   ev_start_key,   ev_auto_start,
        0x10006,      ev_arming,    ev_replay_tail, 0x10000 /* entry 0 of the engine tables */};
    const uint8_t b = in.byte();
    return b < 240 ? events[b % (sizeof events / sizeof events[0])] : in.word();
}

uint32_t offset_of(uint8_t b) {
    static const uint32_t offsets[] = {
        off_connect_check, off_k_factor,  off_scaler,    off_addon_version, off_sim_code,
        off_firing[1],     off_firing[2], off_firing[3], off_firing[4],     off_speed[1],
        off_speed[2],      off_speed[3],  off_speed[4]};
    return offsets[b % (sizeof offsets / sizeof offsets[0])];
}

// The small engine world of the tests: an engine runs 40 calls after it fires.
constexpr int calls_to_run = 40;
int g_calls;

double g_time;
// Periodic calls left for this input: enough for a whole start of four engines, not more, so
// that long inputs do not slow the search.
int g_calls_left;

void periodic_calls(int count) {
    for (int i = 0; i < count && g_calls_left > 0; ++i, --g_calls_left) {
        engine_world_tick(++g_calls);
        g_time += 0.03;
        host_tick(g_time);
        check();
    }
}

void key(uint8_t vk, bool down) {
    keyboard_type(vk, down);
}

void run(Input& in) {
    while (in.left > 0) {
        const uint8_t op = in.byte();
        switch (op % 16) {
        case 0: // periodic calls in whole steps, the world going on
            periodic_calls(1 + in.byte() % 64);
            break;
        case 1: // one periodic call at any time
            g_time = value(in);
            host_tick(g_time);
            break;
        case 2: // one periodic call a small time on
            g_time += in.byte() / 1024.0;
            host_tick(g_time);
            break;
        case 3:
            host_set(token_of(in.byte()), value(in));
            break;
        case 4:
            host_key_event(event_of(in));
            break;
        case 5: { // a keystroke
            static const uint8_t keys[] = {0x11, 0xA2, 0xA3, 0x45, 0x46, 0x10};
            const uint8_t b = in.byte();
            key(keys[b % 6], (b & 0x80) == 0);
            break;
        }
        case 6: // Ctrl+E
            key(0x11, true);
            key(0x45, true);
            key(0x45, false);
            key(0x11, false);
            break;
        case 7: // the add-on comes or goes
            if (in.byte() & 1) {
                watch_peer_start();
            } else {
                peer_vanish();
            }
            break;
        case 8: { // the add-on misbehaves from the next exchange on
            const uint8_t b = in.byte();
            g_peer.knobs.corruption = static_cast<PeerCorruption>(b % 7);
            g_peer.knobs.corrupt_from = g_peer.exchanges + 1 + (b >> 3) % 4;
            g_peer.knobs.corrupt_record = in.byte() % 6;
            g_peer.knobs.garbage_seed = in.word() | 1;
            break;
        }
        case 9: { // the add-on refuses
            const uint8_t b = in.byte();
            g_peer.knobs.refuse = (b & 1) != 0;
            g_peer.knobs.refuse_only = (b & 2) ? g_peer.exchanges + 1 + (b >> 4) : 0;
            g_peer.knobs.refuse_from = (b & 4) ? g_peer.exchanges + 1 + (b >> 4) : 0;
            break;
        }
        case 10: { // the add-on's identity
            const uint8_t b = in.byte();
            g_peer.version = (b & 1) ? in.word() : addon_version;
            g_peer.sim_word = (b & 2) ? in.word() : addon_mark << 16;
            break;
        }
        case 11: { // a value in the add-on's memory
            const uint32_t offset = offset_of(in.byte());
            if (offset == off_k_factor || engine_of(off_speed, offset) != 0) {
                peer_put_double(offset, value(in));
            } else {
                peer_put32(offset, in.word());
            }
            break;
        }
        case 12:
            if (g_rig.initialised) {
                rig_deinit();
            } else {
                rig_init();
            }
            break;
        case 13:
            g_host.delivery = static_cast<Delivery>(in.byte() % 3);
            break;
        case 14:
            host_deliver_deferred();
            break;
        case 15: // a whole start, quickly: armed, then steps
            host_set(tok_count, 4.0);
            host_key_event(ev_auto_start);
            periodic_calls(in.byte() * 4);
            break;
        }
        check();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!rig_load()) {
        stop("rig_load", g_rig.error);
    }
    watch_reset();
    watch_peer_start();
    host_set(tok_count, 4.0);
    engine_world_reset(calls_to_run);
    g_calls = 0;
    g_calls_left = 3200;
    g_time = 10.0;
    rig_init();
    Input in{data, size};
    run(in);
    if (g_rig.initialised) {
        rig_deinit();
    }
    check();
    if (g_host.periodic != nullptr || g_host.key_handler != nullptr ||
        g_host.periodic_registrations != 0 || g_host.key_handler_registrations != 0) {
        stop("after module_deinit", "a host registration stayed");
    }
    if (keyboard_hook_count() != 0) {
        stop("after module_deinit", "a keyboard hook stayed");
    }
    rig_unload();
    return 0;
}
