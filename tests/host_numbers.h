// Token, event and offset numbers as the simulator and the add-on know them. The tests spell
// them out here rather than take them from the module, so that a wrong number in the module
// cannot hide behind the same wrong number in its tests.
#pragma once

#include <cstdint>

constexpr uint32_t tok_sim_time = 0x25C;
constexpr uint32_t tok_count = 0x10B;
constexpr uint32_t tok_arm_check = 0x16C;
constexpr uint32_t tok_running[5] = {0, 0x83, 0xA6, 0xC9, 0xEC};
constexpr uint32_t tok_switch[5] = {0, 0x236, 0x240, 0x24A, 0x254};
constexpr uint32_t tok_firing_check[5] = {0, 0x37B, 0x37C, 0x37D, 0x37E};

constexpr uint32_t ev_open = 0x10012;
constexpr uint32_t ev_confirm = 0x10032;
constexpr uint32_t ev_start_key = 0x10063;
constexpr uint32_t ev_replay_tail = 0x10062;
constexpr uint32_t ev_auto_start = 0x102B0;
constexpr uint32_t ev_arm_check_low = 0x102C1;
constexpr uint32_t ev_arming = 0x101A4;

inline uint32_t ev_select(int n) {
    return 0x10002 + static_cast<uint32_t>(n) - 1;
}
inline uint32_t ev_hold(int n) {
    return 0x10187 + 6 * (n - 1);
}
inline uint32_t ev_phase1_end(int n) {
    return 0x101BF + 5 * (n - 1);
}
inline uint32_t ev_phase23(int n) {
    return 0x1024F + 2 * (n - 1);
}
inline uint32_t ev_firing_check(int n) {
    return 0x10324 + (n - 1);
}
inline uint32_t ev_phase3_entry(int n) {
    return 0x1033B + (n - 1);
}

// The engine offsets, written out per engine rather than computed, so that a wrong stride in
// the module cannot hide behind the same wrong stride here.
constexpr uint32_t off_firing[5] = {0, 0x0894, 0x092C, 0x09C4, 0x0A5C};
constexpr uint32_t off_spin_per_k[5] = {0, 0x2400, 0x2500, 0x2600, 0x2700};
constexpr uint32_t off_spin_out[5] = {0, 0x2408, 0x2508, 0x2608, 0x2708};
constexpr uint32_t off_speed[5] = {0, 0x3B30, 0x3A70, 0x39B0, 0x38F0};
constexpr uint32_t off_spin_out_b[5] = {0, 0x3B88, 0x3AC8, 0x3A08, 0x3948};
constexpr uint32_t off_handover[5] = {0, 0x3590, 0x3594, 0x3598, 0x359C};
constexpr uint32_t off_k_factor = 0x2440;
constexpr uint32_t off_scaler = 0x08C8;
constexpr uint32_t off_connect_check = 0x0AEC;
