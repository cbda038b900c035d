// The invariants every run of the module keeps, whatever the host, the add-on and the pilot
// do, checked where the module's output leaves it: every block sent to the add-on (each record
// an offset of the offset map with its size, every written double finite, the block well
// formed), every key event raised (one of the catalogue's), every refresh (a catalogue token)
// and every named-variable value set (finite). Tests, the fuzzer and the benchmark share it.
#pragma once

#include <cstdint>

struct Watch {
    uint64_t blocks;  // blocks inspected
    uint64_t records; // records inspected
    uint64_t events;  // raised key events inspected
    uint32_t breaks;  // invariants broken
    char first[160];  // the first break, in words
};

extern Watch g_watch;

// Clears the counts, and hooks the raised-event check into the host (call after host_reset).
void watch_reset();

// The add-on present and well behaved (peer_start), with the watch in front of its window: every
// block is inspected before the add-on sees it, refused or not. Seeds the values a start needs:
// k_factor 1.0 at 0x2440 and a scaler word of 16384 at 0x08C8.
void watch_peer_start();

// Inspects the host's log since the last call, then clears it.
void watch_host_log();

// The map and the catalogue, as the invariants see them.
bool watch_read_allowed(uint32_t offset, uint32_t size);
bool watch_write_allowed(uint32_t offset, uint32_t size);
bool watch_event_allowed(uint32_t event);
bool watch_token_allowed(uint32_t token);
