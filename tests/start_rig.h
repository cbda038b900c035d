// A rig for the sequencer's tests: the module with a connected add-on, engines whose firing and
// running follow a script, and one trace per sequencer step of what the module did through the
// add-on's window and the host's services. Every exchange of a step is told by the world's reader
// (standin/reader.h: records in order, offsets and sizes), its wParam checked against its records,
// and the step labelled by the kinds of its exchanges.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "standin/reader.h"
#include "fsuipc/wire.h"
#include "standin/fixture.h"
#include "standin/numbers.h"

namespace rig {

constexpr double step_time = 1.0 / 36.0;
constexpr int never = 1 << 30;

// ---- One step's trace ----------------------------------------------------------------------

struct Rec {
    uint32_t type; // 1 read, 2 write
    uint32_t offset;
    uint32_t size;
    bool operator==(const Rec& o) const {
        return type == o.type && offset == o.offset && size == o.size;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Rec& r) {
    return os << (r.type == 1 ? "R" : "W") << std::hex << " 0x" << r.offset << std::dec << " "
              << r.size;
}

struct Exchange {
    uint32_t wparam;
    std::vector<Rec> records;
    std::vector<double> values;  // the first 8 bytes of each record as a double (writes of 8)
    std::vector<uint32_t> words; // the first 4 bytes of each record as a 32-bit integer
    ExchangeKind kind = ExchangeKind::other; // as the world's reader tells it
    int engine = 0;                          // the engine its records name
    int first_log = -1;                      // its first record in the add-on's log
};

struct StepTrace {
    int engine = 0;    // the engine the step worked on, 0 when none
    std::string label; // up hold ramp hand p2 p2f p2f- p3 idle, or BAD
    std::string bad;   // why BAD
    std::vector<Exchange> exchanges;
    std::vector<uint32_t> events;
    std::vector<double> energr;      // values set to EnergR
    std::vector<uint32_t> refreshes; // tokens refreshed, in order
    double spin = NAN;               // the 0x3B30-family value written, when written
};

inline std::string hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", v);
    return buf;
}

inline uint32_t record_bytes(const std::vector<Rec>& records) {
    uint32_t sum = 0;
    for (const Rec& r : records) {
        sum += wire_header_size(r.type) + r.size;
    }
    return sum;
}

// The record of an exchange that writes `size` bytes at `offset`, or -1.
inline int write_at(const Exchange& x, uint32_t offset, uint32_t size) {
    for (size_t i = 0; i < x.records.size(); ++i) {
        if (x.records[i] == Rec{record_write, offset, size}) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The double written at `offset` in an exchange. A write that is not there fails the test (and
// reads NaN).
inline double written(const Exchange& x, uint32_t offset) {
    const int i = write_at(x, offset, 8);
    if (i < 0) {
        ADD_FAILURE() << "no 8-byte write to 0x" << std::hex << offset;
        return NAN;
    }
    return x.values[static_cast<size_t>(i)];
}

// What a test looks at in a trace, checked before it is indexed: what is not there fails the
// test, and the test goes on with an empty value.
template <class T> T last_of(const std::vector<T>& v) {
    if (v.empty()) {
        ADD_FAILURE() << "nothing where the last entry was wanted";
        return T{};
    }
    return v.back();
}

template <class T> T entry_of(const std::vector<T>& v, size_t i) {
    if (i >= v.size()) {
        ADD_FAILURE() << "entry " << i << " wanted of " << v.size();
        return T{};
    }
    return v[i];
}

// ---- Scripted engines --------------------------------------------------------------------

// When the add-on reports engine n firing and the host reports it running, counted in the
// sequencer steps that worked on engine n (the first is 1). Both then stay on.
// `fires` and `runs`, when set, replace the thresholds; `before` may put values into the
// add-on's memory before the step.
struct EngineScript {
    int fires_at = never;
    int runs_at = never;
    uint16_t firing_value = 1; // what the 0x0894 family reads while the engine fires
    std::function<bool(int step)> fires;
    std::function<bool(int step)> runs;
    std::function<void(int step)> before;
};

// ---- The rig -------------------------------------------------------------------------------

struct StartRig {
    EngineScript script[5];
    int steps_on[5] = {};
    double k_factor = 1.0;
    uint16_t scaler = 1600;
    std::vector<uint64_t> exchange_totals; // record_bytes after each exchange of the step

    // A loaded module, the add-on present with k_factor and the scaler, the engine count set,
    // the link connected and one step run (the key handler's gate needs the engine count).
    void start(double engine_count) {
        ASSERT_TRUE(rig_load()) << g_rig.error;
        peer_start();
        peer_put_double(off_k_factor, k_factor);
        peer_put16(off_scaler, scaler);
        host_set(tok_count, engine_count);
        g_peer.on_exchange = &StartRig::note_exchange;
        g_peer.context = this;
        rig_init();
        apply_script();
        host_tick(step_time); // connects and steps
    }

    static void note_exchange(void* context) {
        static_cast<StartRig*>(context)->exchange_totals.push_back(g_peer.record_bytes);
    }

    // 0x102B0 through the key handler; answers the events it raised.
    std::vector<uint32_t> arm() {
        host_clear_log();
        host_key_event(ev_auto_start);
        return events_in_log();
    }

    void apply_script() {
        for (int n = 1; n <= 4; ++n) {
            const int next = steps_on[n] + 1;
            const EngineScript& e = script[n];
            const bool fires = e.fires ? e.fires(next) : next >= e.fires_at;
            const bool runs = e.runs ? e.runs(next) : next >= e.runs_at;
            peer_put16(off_firing[n], fires ? e.firing_value : 0);
            host_set(tok_running[n], runs ? 1.0 : 0.0);
            if (e.before) {
                e.before(next);
            }
        }
    }

    // One sequencer step that sees step_dt exactly 1/36: the simulator time swings back to 0
    // (going back adds nothing) and forward to 1/36, so no sum of times is ever rounded.
    // `dt` other than 1/36 gives a step that sees step_dt == dt.
    StepTrace step(double dt = step_time) {
        apply_script();
        host_tick(0.0);
        host_clear_log();
        peer_clear_log();
        exchange_totals.clear();
        const uint64_t base = g_peer.record_bytes;
        host_tick(dt);
        StepTrace t = trace(base);
        if (t.engine != 0) {
            ++steps_on[t.engine];
        }
        return t;
    }

    // Steps until `pred` holds for a step's trace or `limit` steps ran; answers every trace.
    template <class Pred> std::vector<StepTrace> run_until(Pred pred, int limit) {
        std::vector<StepTrace> out;
        for (int i = 0; i < limit; ++i) {
            out.push_back(step());
            if (pred(out.back())) {
                break;
            }
        }
        return out;
    }

    static std::vector<uint32_t> events_in_log() {
        std::vector<uint32_t> out;
        for (int i = 0; i < g_host.log_count; ++i) {
            if (g_host.log[i].kind == HostCallKind::raise_key_event) {
                out.push_back(g_host.log[i].a);
            }
        }
        return out;
    }

    StepTrace trace(uint64_t base) const {
        StepTrace t;
        t.events = events_in_log();
        for (int i = 0; i < g_host.log_count; ++i) {
            if (g_host.log[i].kind == HostCallKind::set_named_var) {
                t.energr.push_back(g_host.log[i].value);
            }
            if (g_host.log[i].kind == HostCallKind::refresh_var) {
                t.refreshes.push_back(g_host.log[i].a);
            }
        }
        uint64_t before = base;
        for (size_t e = 0; e < exchange_totals.size(); ++e) {
            Exchange x;
            x.wparam = static_cast<uint32_t>(exchange_totals[e] - before);
            before = exchange_totals[e];
            t.exchanges.push_back(x);
        }
        const uint32_t first = g_peer.exchanges - static_cast<uint32_t>(exchange_totals.size());
        for (int i = 0; i < g_peer.log_count; ++i) {
            const PeerRecordLog& r = g_peer.log[i];
            const uint32_t e = r.exchange - first - 1;
            if (e >= t.exchanges.size()) {
                t.label = "BAD";
                t.bad = "record outside the step's exchanges";
                return t;
            }
            double v = NAN;
            if (r.size == 8) {
                std::memcpy(&v, r.data, 8);
            }
            uint32_t word = 0;
            std::memcpy(&word, r.data, 4);
            Exchange& x = t.exchanges[e];
            if (x.first_log < 0) {
                x.first_log = i;
            }
            x.records.push_back(Rec{r.type, r.offset, r.size});
            x.values.push_back(v);
            x.words.push_back(r.size >= 4 ? word : 0);
        }
        for (Exchange& x : t.exchanges) {
            const ReadExchange read = x.first_log < 0
                                          ? ReadExchange{ExchangeKind::other, 0}
                                          : classify_exchange(&g_peer.log[x.first_log],
                                                              static_cast<int>(x.records.size()));
            x.kind = read.kind;
            x.engine = read.engine;
        }
        classify(t);
        return t;
    }

    void classify(StepTrace& t) const {
        const auto fail = [&](const std::string& why) {
            t.label = "BAD";
            t.bad = why;
        };
        // The reader's kind of exchange, for engine n, with wParam its records' bytes.
        const auto is = [&](const Exchange& x, ExchangeKind kind, int n) {
            return x.kind == kind && x.engine == n && x.wparam == record_bytes(x.records);
        };
        if (g_peer.violations != 0) {
            return fail(std::string("peer violation: ") + g_peer.violation);
        }
        if (t.exchanges.empty()) {
            for (int n = 1; n <= 4; ++n) {
                if (t.events == std::vector<uint32_t>{ev_phase23[n]}) {
                    t.engine = n;
                    t.label = "p3";
                    return;
                }
            }
            if (!t.events.empty()) {
                return fail("events without an exchange");
            }
            t.label = "idle";
            return;
        }
        const int n = t.exchanges[0].engine;
        if (n == 0) {
            return fail("first exchange names no engine");
        }
        t.engine = n;
        const Exchange& reads = t.exchanges[0];
        if (is(reads, ExchangeKind::phase1_reads, n)) {
            if (t.exchanges.size() != 2) {
                return fail("phase 1 needs exactly two exchanges");
            }
            const Exchange& w = t.exchanges[1];
            std::vector<uint32_t> want_events;
            if (is(w, ExchangeKind::spin_up_writes, n)) {
                t.label = "up";
            } else if (is(w, ExchangeKind::hold_writes, n)) {
                t.label = "hold";
                want_events = {ev_hold[n]};
            } else if (is(w, ExchangeKind::ramp_writes, n)) {
                t.label = "ramp";
            } else if (is(w, ExchangeKind::handover_writes, n)) {
                t.label = "hand";
                want_events = {ev_phase1_end[n]};
                const int one = write_at(w, off_handover[n], 4);
                if (one < 0 || w.words[static_cast<size_t>(one)] != 1) {
                    return fail("0x3590 family not 1");
                }
            } else {
                return fail("phase-1 write set of no known layout");
            }
            if (t.events != want_events) {
                return fail("phase-1 events");
            }
            return check_values(t, w);
        }
        if (!is(reads, ExchangeKind::phase2_reads, n)) {
            return fail("reads of no known layout");
        }
        if (t.exchanges.size() == 2 && is(t.exchanges[1], ExchangeKind::cranking_writes, n)) {
            t.label = "p2";
            if (t.events != std::vector<uint32_t>{ev_phase23[n]}) {
                return fail("phase-2 events");
            }
            return check_values(t, t.exchanges[1]);
        }
        if (t.exchanges.size() == 2 && is(t.exchanges[1], ExchangeKind::firing_writes, n)) {
            t.label = "p2f";
        } else if (t.exchanges.size() == 1) {
            t.label = "p2f-";
        } else {
            return fail("phase-2 write set of no known layout");
        }
        // phase23_step_event, then firing_check_event and phase3_entry_event when due.
        if (t.events.empty() || t.events[0] != ev_phase23[n]) {
            return fail("firing phase-2 step without phase23_step_event first");
        }
        for (size_t i = 1; i < t.events.size(); ++i) {
            if (t.events[i] != ev_firing_check[n] && t.events[i] != ev_phase3_entry[n]) {
                return fail("unexpected event in a firing phase-2 step");
            }
        }
        if (t.exchanges.size() == 2) {
            check_values(t, t.exchanges[1]);
        }
    }

    // The speed values of one write set belong together: spin_per_k = spin / k and
    // spin_out = spin_per_k / ((scaler / 4) / k), the same spin_out at both of its families,
    // and nothing that is not a finite double. Every family of the set is looked for at its
    // own offset for the step's engine; the 0x3B88 family is in every set but the spin-up's and
    // the firing phase-2 step's.
    void check_values(StepTrace& t, const Exchange& w) const {
        const int n = t.engine;
        const bool with_b = t.label != "up" && t.label != "p2f";
        double v[4] = {NAN, NAN, NAN, NAN}; // spin, spin_per_k, spin_out, spin_out at 0x3B88
        const uint32_t at[4] = {off_speed[n], off_spin_per_k[n], off_spin_out[n],
                                off_spin_out_b[n]};
        for (int f = 0; f < (with_b ? 4 : 3); ++f) {
            const int i = write_at(w, at[f], 8);
            if (i < 0) {
                t.label = "BAD";
                t.bad = "no write to its family at 0x" + hex(at[f]);
                return;
            }
            v[f] = w.values[static_cast<size_t>(i)];
        }
        const double spin = v[0], per_k = v[1], out = v[2], out_b = with_b ? v[3] : v[2];
        t.spin = spin;
        for (double x : w.values) {
            if (!std::isnan(x) && !std::isfinite(x)) {
                t.label = "BAD";
                t.bad = "an infinite value written";
                return;
            }
        }
        if (t.label == "hand") {
            return; // the values the earlier steps left; see the tests
        }
        const double want_per_k = spin / k_factor;
        const double want_out = want_per_k / ((scaler / 4.0) / k_factor);
        const bool finite = std::isfinite(want_per_k) && std::isfinite(want_out);
        if (finite && (per_k != want_per_k || out != want_out)) {
            t.label = "BAD";
            t.bad = "speed values do not belong together";
        }
        if (out_b != out && !(std::isnan(out_b) && std::isnan(out))) {
            t.label = "BAD";
            t.bad = "0x3B88 family differs from 0x2408 family";
        }
    }
};

// Run lengths of the labels of the steps that worked on engine n (or every step, n = 0).
using Runs = std::vector<std::pair<std::string, int>>;

inline Runs runs_of(const std::vector<StepTrace>& steps, int n = 0) {
    Runs out;
    for (const StepTrace& t : steps) {
        if (n != 0 && t.engine != n) {
            continue;
        }
        if (!out.empty() && out.back().first == t.label) {
            ++out.back().second;
        } else {
            out.push_back({t.label, 1});
        }
    }
    return out;
}

inline std::string describe(const Runs& runs) {
    std::string s;
    for (const auto& r : runs) {
        s += r.first + "x" + std::to_string(r.second) + " ";
    }
    return s;
}

// The first BAD step, described, or "" when none.
inline std::string first_bad(const std::vector<StepTrace>& steps) {
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].label == "BAD") {
            return "step " + std::to_string(i) + " engine " + std::to_string(steps[i].engine) +
                   ": " + steps[i].bad;
        }
    }
    return "";
}

} // namespace rig
