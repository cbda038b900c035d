#include "bench/aircraft.h"

#include <cstring>

#include "standin/host.h"
#include "standin/numbers.h"
#include "standin/peer.h"

namespace {

// What the engines show at their offsets, just before the add-on serves the block.
void on_peer_exchange(void* context) {
    const Aircraft& a = *static_cast<const Aircraft*>(context);
    for (int n = 1; n <= a.engines; ++n) {
        const EngineModel& e = a.engine[n];
        peer_put16(off_firing[n], static_cast<uint16_t>(engine_firing_word(e)));
        peer_put_double(off_speed[n], e.speed);
    }
}

void on_peer_write(void* context, uint32_t offset, uint32_t size, const uint8_t* data) {
    auto& a = *static_cast<Aircraft*>(context);
    // Only 8-byte writes, the size of a double, are taken; any other size is ignored.
    if (size != 8) {
        return;
    }
    // A result of 0 from engine_of is treated as no engine, and writes addressed to engines beyond
    // the aircraft's count are dropped.
    if (int n = engine_of(off_speed, offset); n != 0 && n <= a.engines) {
        double v;
        std::memcpy(&v, data, 8);
        engine_write_speed(&a.engine[n], v);
    }
}

} // namespace

Aircraft aircraft_make(const ScenarioOptions& o) {
    Aircraft a{};
    a.engines = o.engines;
    for (int n = 1; n <= o.engines; ++n) {
        a.engine[n] = engine_make(o.engine[n]);
    }
    return a;
}

void aircraft_attach(Aircraft* aircraft) {
    g_peer.on_exchange = &on_peer_exchange;
    g_peer.on_write = &on_peer_write;
    g_peer.context = aircraft;
}

void aircraft_detach() {
    g_peer.on_exchange = nullptr;
    g_peer.on_write = nullptr;
    g_peer.context = nullptr;
}

void aircraft_publish_running(const Aircraft& a) {
    // All four host slots are written, so slots past the aircraft's engine count read 0.0.
    for (int n = 1; n <= 4; ++n) {
        host_set(tok_running[n], n <= a.engines && a.engine[n].running ? 1.0 : 0.0);
    }
}

void aircraft_advance(Aircraft* a, double now, double dt, EngineChange changes[5]) {
    for (int n = 1; n <= a->engines; ++n) {
        changes[n] = engine_advance(&a->engine[n], now, dt);
    }
    aircraft_publish_running(*a);
}

// An aircraft with no engines counts as all running.
bool aircraft_all_running(const Aircraft& a) {
    for (int n = 1; n <= a.engines; ++n) {
        if (!a.engine[n].running) {
            return false;
        }
    }
    return true;
}
