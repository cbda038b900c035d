// The simulator's gauge interface as the module sees it: the variable record, the two service
// tables with their slots at fixed byte offsets, and the shapes of every call in either
// direction. These layouts are the host's and must never move.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/callconv.h"

// ---- The variable record -------------------------------------------------------------------

// 28 bytes, fields back to back: the host writes `value` on refresh_var; the module reads only
// the value. The host packs the double at offset 12, so the record is packed to 4.
#pragma pack(push, 4)
struct SimVar {
    uint32_t token;  // which simulator variable, set statically
    uint32_t host_a; // host-owned, 0 at load
    uint32_t host_b; // host-owned, 0 at load
    double value;    // current value after refresh_var
    double host_c;   // host-owned
};
#pragma pack(pop)

static_assert(sizeof(SimVar) == 28, "SimVar is the host's 28-byte record");
static_assert(offsetof(SimVar, token) == 0, "SimVar layout");
static_assert(offsetof(SimVar, host_a) == 4, "SimVar layout");
static_assert(offsetof(SimVar, host_b) == 8, "SimVar layout");
static_assert(offsetof(SimVar, value) == 12, "SimVar value at 12");
static_assert(offsetof(SimVar, host_c) == 20, "SimVar layout");

// ---- Routines the host calls -----------------------------------------------------------------

using LifecycleFn = void(ES_STDCALL*)();
// The periodic callback: four 32-bit arguments, none read.
using PeriodicFn = void(ES_STDCALL*)(uint32_t, uint32_t, uint32_t, uint32_t);
// The key handler: event number, event data, user data; answers a one-byte truth value.
using KeyHandlerFn = bool(ES_STDCALL*)(uint32_t event, uint32_t data, void* user_data);
using HeaderRoutineFn = void(ES_STDCALL*)();
using HeaderValueRoutineFn = void(ES_STDCALL*)(uint32_t value);

// ---- Host services ---------------------------------------------------------------------------

using ElementServiceFn = uint32_t(ES_STDCALL*)(void* element);
using ElementValueServiceFn = uint32_t(ES_STDCALL*)(void* element, uint32_t value);
using RefreshVarFn = uint32_t(ES_STDCALL*)(SimVar* var);
using FindNamedVarFn = int32_t(ES_STDCALL*)(const char* name);
using RegisterNamedVarFn = int32_t(ES_STDCALL*)(const char* name);
using SetNamedVarFn = uint32_t(ES_STDCALL*)(int32_t id, double value);
using RaiseKeyEventFn = uint32_t(ES_STDCALL*)(uint32_t event, uint32_t data);
using AddKeyHandlerFn = uint32_t(ES_STDCALL*)(KeyHandlerFn handler, void* user_data);
using RemoveKeyHandlerFn = uint32_t(ES_STDCALL*)(KeyHandlerFn handler, void* user_data);
using AddPeriodicFn = uint32_t(ES_STDCALL*)(uint32_t id, PeriodicFn callback, uint32_t, uint32_t);
using RemovePeriodicFn = uint32_t(ES_STDCALL*)(uint32_t id, PeriodicFn callback, uint32_t,
                                               uint32_t);

// Byte offsets of the services in the panel service table (identifier 0x0F).
namespace panel_slot {
constexpr uint32_t element_service_1 = 0x60;
constexpr uint32_t element_service_2 = 0x64;
constexpr uint32_t element_service_3 = 0x68;
constexpr uint32_t element_service_4 = 0x6C;
constexpr uint32_t element_service_5 = 0x70;
constexpr uint32_t element_service_6 = 0x74;
constexpr uint32_t element_service_7 = 0x7C; // +0x78 is not used by the module
constexpr uint32_t refresh_var = 0xA0;
constexpr uint32_t find_named_var = 0xCC;
constexpr uint32_t register_named_var = 0xD0;
constexpr uint32_t set_named_var = 0xDC;
constexpr uint32_t raise_key_event = 0x13C;
constexpr uint32_t add_key_handler = 0x140;
constexpr uint32_t remove_key_handler = 0x144;
constexpr uint32_t table_size = 0x148; // one past the last slot the module uses
} // namespace panel_slot

// Byte offsets of the services in the global service table (identifier 0x01).
namespace global_slot {
constexpr uint32_t add_periodic_callback = 0x444;
constexpr uint32_t remove_periodic_callback = 0x448;
constexpr uint32_t table_size = 0x44C;
} // namespace global_slot

// Identifier under which the periodic callback is registered and removed.
constexpr uint32_t periodic_callback_id = 0x20;

static_assert(sizeof(void*) == 4, "the host interface is 32-bit");
