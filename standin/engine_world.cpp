/*
 * Moves the engine world on by one call, reading each engine's speed from the add-on's memory and
 * setting its firing word and its running variable.
 */
#include "standin/engine_world.h"

#include "standin/host.h"
#include "standin/peer.h"

EngineWorld g_engine_world;

namespace {
constexpr double firing_speed = 150.0;
} // namespace

void engine_world_reset(int calls_to_run) {
    g_engine_world = EngineWorld{};
    g_engine_world.calls_to_run = calls_to_run;
}

void engine_world_tick(int call) {
    EngineWorld& w = g_engine_world;
    for (int n = 1; n <= world_engines; ++n) {
        if (w.firing_since[n] == 0 && peer_get_double(off_speed[n]) > firing_speed) {
            w.firing_since[n] = call;
            peer_put16(off_firing[n], 1);
        }
        // With calls_to_run 3 and firing at call 10, running is set from call 14 on, and again at
        // every later call.
        if (w.firing_since[n] != 0 && call - w.firing_since[n] > w.calls_to_run) {
            host_set(tok_running[n], 1.0);
        }
    }
}
