/*
 * Turns what leaves the module into words and kinds: stages into phase numbers and names, key
 * events into roles, and exchanges into kinds. For an exchange, each logged record becomes one
 * letter by its offset, size and direction. The letters form a signature, which is matched against
 * fixed layouts when every record names the same engine. Per-engine lookups go through engine_of,
 * whose 0 answer doubles as "not found".
 */
#include "standin/reader.h"

#include <string>

#include "fsuipc/wire.h"

int stage_phase(Stage s) {
    switch (s) {
    case Stage::idle:
        return 0;
    case Stage::spin_up:
    case Stage::hold:
    case Stage::ramp:
        return 1;
    case Stage::cranking:
    case Stage::firing:
        return 2;
    case Stage::running_in:
        return 3;
    }
    // Reached only for a value outside the enum.
    return 0;
}

const char* stage_name(Stage s) {
    switch (s) {
    case Stage::idle:
        return "idle";
    case Stage::spin_up:
        return "spin-up";
    case Stage::hold:
        return "hold";
    case Stage::ramp:
        return "ramp";
    case Stage::cranking:
        return "cranking";
    case Stage::firing:
        return "firing";
    case Stage::running_in:
        return "running in";
    }
    return "";
}

// The first match wins, so the fixed events are tested before the per-engine tables. Each `if (int
// n = ...)` both tests membership and captures the engine.
EventRole event_role(uint32_t event) {
    if (event == ev_arm_check_low) {
        return {"arm-check event", "arming, as variable 0x16C is below 1.0", 0};
    }
    if (event == ev_arming) {
        return {"arming event", "arming: every engine not running is queued", 0};
    }
    if (event == ev_replay_tail) {
        return {"replay", "tail of a key-sequence replay", 0};
    }
    if (event == ev_open || event == ev_confirm) {
        return {"replay", "key-sequence replay", 0};
    }
    if (int n = engine_of(ev_select, event)) {
        return {"replay", "key-sequence replay: engine select", n};
    }
    if (int n = engine_of(ev_hold, event)) {
        return {"hold_step_event", "a hold-stage step", n};
    }
    if (int n = engine_of(ev_phase1_end, event)) {
        return {"phase1_end_event", "phase 1 ends", n};
    }
    if (int n = engine_of(ev_phase23, event)) {
        return {"phase23_step_event", "a phase-2 or phase-3 step", n};
    }
    if (int n = engine_of(ev_firing_check, event)) {
        return {"firing_check_event", "a firing step, firing check below 1.0", n};
    }
    if (int n = engine_of(ev_phase3_entry, event)) {
        return {"phase3_entry_event", "phase 3 entered with the start latched", n};
    }
    return {"unknown", "not a key event the module should raise", 0};
}

namespace {

// Returns one letter for a record. A '?' stands for a direction a family is not expected in, a
// wrong size or an unknown offset.
char record_letter(const PeerRecordLog& r, int* engine) {
    struct Family {
        const uint32_t (*offsets)[5];
        char read, write;
        uint32_t size;
    };
    static const Family families[] = {
        {&off_firing, 'F', '?', 2},     {&off_speed, 'S', 's', 8},
        {&off_spin_out, '?', 'o', 8},   {&off_spin_per_k, '?', 'k', 8},
        {&off_spin_out_b, '?', 'b', 8}, {&off_handover, '?', 'h', 4},
    };
    struct Single {
        uint32_t offset;
        char read;
        uint32_t size;
    };
    static const Single singles[] = {
        {off_k_factor, 'K', 8},
        {off_scaler, 'C', 2},
        {off_connect_check, 'A', 2},
        {off_addon_version, 'V', 4},
    };
    const bool read = r.type == record_read;
    for (const Family& f : families) {
        // The engine is set as soon as the offset matches, even when the size is wrong and the
        // letter is '?'.
        if (int n = engine_of(*f.offsets, r.offset)) {
            *engine = n;
            return r.size == f.size ? (read ? f.read : f.write) : '?';
        }
    }
    for (const Single& s : singles) {
        // Singles match only reads of the exact size; a write to a single becomes '?'.
        if (read && r.offset == s.offset && r.size == s.size) {
            return s.read;
        }
    }
    return '?';
}

} // namespace

// Example: reads of engine 2's firing word (2 bytes), the K factor (8) and the scaler (2) give
// "FKC" with engine 2, so phase1_reads.
ReadExchange classify_exchange(const PeerRecordLog* records, int count) {
    std::string sig;
    int engine = 0;
    bool one_engine = true;
    for (int i = 0; i < count; ++i) {
        int n = 0;
        sig += record_letter(records[i], &n);
        if (n != 0) {
            // Once two different engines appear, one_engine stays false; engine keeps the last one
            // seen.
            one_engine = one_engine && (engine == 0 || engine == n);
            engine = n;
        }
    }
    struct Pattern {
        const char* sig;
        ExchangeKind kind;
    };
    static const Pattern patterns[] = {
        {"A", ExchangeKind::connection_check},    {"FKC", ExchangeKind::phase1_reads},
        {"FS", ExchangeKind::phase2_reads},       {"oks", ExchangeKind::spin_up_writes},
        {"okbs", ExchangeKind::hold_writes},      {"obks", ExchangeKind::ramp_writes},
        {"obksh", ExchangeKind::handover_writes}, {"sobk", ExchangeKind::cranking_writes},
        {"sok", ExchangeKind::firing_writes},
    };
    // A leading 'V' makes the exchange an open, whatever follows and with no engine.
    if (!sig.empty() && sig[0] == 'V') {
        return {ExchangeKind::open, 0};
    }
    if (one_engine) {
        for (const Pattern& p : patterns) {
            if (sig == p.sig) {
                return {p.kind, engine};
            }
        }
    }
    // A mixed or unmatched exchange is "other" but still reports the last engine it named.
    return {ExchangeKind::other, engine};
}
