// The stand-in world's own catalogue: every number of the simulator and of the FSUIPC add-on that
// the world around the module uses, spelled out as the host and the add-on know them. None is
// taken from the module or computed from a rule of the module's, so that a wrong number in the
// module cannot hide behind the same wrong number here. Per-engine tables are indexed by engine
// number; entry 0 is no engine's and holds 0.
#pragma once

#include <cstdint>

constexpr int world_engines = 4; // engines 1 to 4

// ---- Simulator variables, by token ------------------------------------------------------------

constexpr uint32_t tok_sim_time = 0x25C;
constexpr uint32_t tok_count = 0x10B;
constexpr uint32_t tok_arm_check = 0x16C;
constexpr uint32_t tok_running[5] = {0, 0x83, 0xA6, 0xC9, 0xEC};
constexpr uint32_t tok_switch[5] = {0, 0x236, 0x240, 0x24A, 0x254};
constexpr uint32_t tok_firing_check[5] = {0, 0x37B, 0x37C, 0x37D, 0x37E};

// The named variable the module creates and sets.
constexpr char var_energr[] = "EnergR";

// ---- Key events -------------------------------------------------------------------------------

// The ones the module acts on.
constexpr uint32_t ev_open = 0x10012;
constexpr uint32_t ev_select[5] = {0, 0x10002, 0x10003, 0x10004, 0x10005};
constexpr uint32_t ev_confirm = 0x10032;
constexpr uint32_t ev_start_key = 0x10063;
constexpr uint32_t ev_auto_start = 0x102B0;

// The ones the module raises besides the replay of the key sequence.
constexpr uint32_t ev_replay_tail = 0x10062;
constexpr uint32_t ev_arm_check_low = 0x102C1;
constexpr uint32_t ev_arming = 0x101A4;
constexpr uint32_t ev_hold[5] = {0, 0x10187, 0x1018D, 0x10193, 0x10199};
constexpr uint32_t ev_phase1_end[5] = {0, 0x101BF, 0x101C4, 0x101C9, 0x101CE};
constexpr uint32_t ev_phase23[5] = {0, 0x1024F, 0x10251, 0x10253, 0x10255};
constexpr uint32_t ev_firing_check[5] = {0, 0x10324, 0x10325, 0x10326, 0x10327};
constexpr uint32_t ev_phase3_entry[5] = {0, 0x1033B, 0x1033C, 0x1033D, 0x1033E};

// ---- FSUIPC offsets of the engines --------------------------------------------------------------

constexpr uint32_t off_firing[5] = {0, 0x0894, 0x092C, 0x09C4, 0x0A5C};     // 2 bytes
constexpr uint32_t off_spin_per_k[5] = {0, 0x2400, 0x2500, 0x2600, 0x2700}; // 8
constexpr uint32_t off_spin_out[5] = {0, 0x2408, 0x2508, 0x2608, 0x2708};   // 8
constexpr uint32_t off_speed[5] = {0, 0x3B30, 0x3A70, 0x39B0, 0x38F0};      // 8
constexpr uint32_t off_spin_out_b[5] = {0, 0x3B88, 0x3AC8, 0x3A08, 0x3948}; // 8
constexpr uint32_t off_handover[5] = {0, 0x3590, 0x3594, 0x3598, 0x359C};   // 4
constexpr uint32_t off_k_factor = 0x2440;                                   // 8
constexpr uint32_t off_scaler = 0x08C8;                                     // 2

// ---- The add-on's own numbers -------------------------------------------------------------------

constexpr uint32_t addon_message = 0x482;         // the message its window answers
constexpr char addon_window_class[] = "UIPCMAIN"; // its window's class
constexpr uint32_t addon_version = 0x19980005;    // the oldest version a client takes
constexpr uint32_t addon_mark = 0xFADE;           // upper half of the value at 0x3308
constexpr uint32_t off_addon_version = 0x3304;    // 4 bytes: its version
constexpr uint32_t off_sim_code = 0x3308;         // 4 bytes: its mark and the simulator's code
constexpr uint32_t off_client_version = 0x330A;   // 2 bytes: the client's version, written
constexpr uint32_t client_version = 1200;         // what the module writes there
constexpr uint32_t off_connect_check = 0x0AEC;    // 2 bytes: nonzero once the add-on is ready
