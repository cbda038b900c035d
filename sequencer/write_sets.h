// The write sets of the phases: which speed values each kind of step writes, to which offset
// family, in the order their records go out. Every exchange of a step is built from one of them.
#pragma once

#include <cstdint>

#include "module/catalogue.h"

enum class SpeedSource : uint8_t { spin, spin_per_k, spin_out }; // spin[n], spin_per_k[n], ...

struct SpeedWrite {
    const EngineOffsets* family;
    SpeedSource source;
};

struct WriteSet {
    SpeedWrite writes[4]; // 8-byte doubles
    int count;
    bool handover; // then the 0x3590 family, 4 bytes, the constant 1
};

constexpr SpeedWrite spin_w{&speed_offset, SpeedSource::spin};
constexpr SpeedWrite per_k_w{&spin_per_k_offset, SpeedSource::spin_per_k};
constexpr SpeedWrite out_w{&spin_out_offset, SpeedSource::spin_out};
constexpr SpeedWrite out_b_w{&spin_out_b_offset, SpeedSource::spin_out};

constexpr WriteSet spin_up_writes{{out_w, per_k_w, spin_w}, 3, false};
constexpr WriteSet hold_writes{{out_w, per_k_w, out_b_w, spin_w}, 4, false};
constexpr WriteSet ramp_writes{{out_w, out_b_w, per_k_w, spin_w}, 4, false};
constexpr WriteSet handover_writes{{out_w, out_b_w, per_k_w, spin_w}, 4, true};
constexpr WriteSet phase2_writes{{spin_w, out_w, out_b_w, per_k_w}, 4, false};
constexpr WriteSet phase2_firing_writes{{spin_w, out_w, per_k_w}, 3, false};
