// The one reader of the module's behaviour, for the bench and the tests: the stages an engine
// goes through as the module's exchanges and key events show them, the role of each key event,
// and the kind of each exchange by its records. It reads only what leaves the module: the
// records the add-on logged and the key events the host saw.
#pragma once

#include <cstdint>

#include "standin/numbers.h"
#include "standin/peer.h"

// What an engine is going through, as the module shows it.
enum class Stage : int {
    idle,       // not worked on
    spin_up,    // phase 1
    hold,       // phase 1
    ramp,       // phase 1
    cranking,   // phase 2, not firing: four speed writes per step
    firing,     // phase 2, firing: speeds written only above the engine's own
    running_in, // phase 3
};
int stage_phase(Stage s);
const char* stage_name(Stage s);

// The engine whose entry of a per-engine table (events or offsets) holds the value, or 0.
inline int engine_of(const uint32_t (&table)[5], uint32_t value) {
    for (int n = 1; n <= world_engines; ++n) {
        if (table[n] == value) {
            return n;
        }
    }
    return 0;
}

// A key event the module raises: its name, its role in words, and its engine (0: none).
struct EventRole {
    const char* name;
    const char* role;
    int engine;
};
EventRole event_role(uint32_t event);

// The kinds of exchange the module makes, each with one record layout (offsets of one engine's
// families and their sizes, in order).
enum class ExchangeKind {
    open,
    connection_check,
    phase1_reads,
    phase2_reads,
    spin_up_writes,
    hold_writes,
    ramp_writes,
    handover_writes,
    cranking_writes,
    firing_writes,
    other,
};

struct ReadExchange {
    ExchangeKind kind;
    int engine; // the engine whose offsets the records name (0: none)
};

// What one exchange was, by its records as the add-on logged them, in order.
ReadExchange classify_exchange(const PeerRecordLog* records, int count);
