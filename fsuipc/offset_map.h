// Every FSUIPC offset the module reads or writes. Per-engine tables are indexed by engine
// number; entry 0 holds 0xFFFF and is never used.
#pragma once

#include <cstdint>

constexpr uint32_t no_offset = 0xFFFF;

// A per-engine family: offset(n) = engine 1's offset + stride * (n - 1).
constexpr uint32_t family(uint32_t engine1, int32_t stride, int n) {
    return n < 1 ? no_offset
                 : static_cast<uint32_t>(static_cast<int32_t>(engine1) + stride * (n - 1));
}

struct EngineOffsets {
    uint32_t at[5];
};

constexpr EngineOffsets make_family(uint32_t engine1, int32_t stride) {
    return EngineOffsets{{no_offset, family(engine1, stride, 1), family(engine1, stride, 2),
                          family(engine1, stride, 3), family(engine1, stride, 4)}};
}

// Per-engine families, named by engine 1's offset.
constexpr EngineOffsets firing_offset = make_family(0x0894, 0x98);      // R 2 bytes: firing_word
constexpr EngineOffsets spin_per_k_offset = make_family(0x2400, 0x100); // W 8: spin_per_k[n]
constexpr EngineOffsets spin_out_offset = make_family(0x2408, 0x100);   // W 8: spin_out[n]
constexpr EngineOffsets speed_offset = make_family(0x3B30, -0xC0); // W 8: spin[n]; R 8: spin[0]
constexpr EngineOffsets spin_out_b_offset = make_family(0x3B88, -0xC0); // W 8: spin_out[n]
constexpr EngineOffsets handover_offset = make_family(0x3590, 4);       // W 4: one_value

// Fixed offsets.
constexpr uint32_t connect_check_offset = 0x0AEC;  // R 2: connect_check_word
constexpr uint32_t k_factor_offset = 0x2440;       // R 8: k_factor
constexpr uint32_t scaler_offset = 0x08C8;         // R 2: scaler_word
constexpr uint32_t peer_version_offset = 0x3304;   // R 4: peer_version
constexpr uint32_t sim_code_offset = 0x3308;       // R 4: sim_code
constexpr uint32_t client_version_offset = 0x330A; // W 2: client_version

// ---- The write sets of the phases, in the order their records go out ----------------------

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

static_assert(firing_offset.at[4] == 0x0A5C, "0x0894 family");
static_assert(speed_offset.at[2] == 0x3A70 && speed_offset.at[4] == 0x38F0, "0x3B30 family");
static_assert(spin_out_b_offset.at[3] == 0x3A08, "0x3B88 family");
static_assert(spin_out_offset.at[3] == 0x2608 && spin_per_k_offset.at[4] == 0x2700, "0x2400s");
static_assert(handover_offset.at[3] == 0x3598, "0x3590 family");
