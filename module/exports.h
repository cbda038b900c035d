// The two records the host finds by name, and the gauge records they lead to.
// Every field is 32 bits, little-endian; the offsets are the host's and never move.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/host_interface.h"

// ---- ImportTable: requests for service tables, filled in by the host -------------------------

struct ImportEntry {
    uint32_t id; // which table is asked for
    void* table; // filled by the host
};

struct ImportTableRecord {
    ImportEntry panel;  // id 0x0F
    ImportEntry global; // id 0x01
    ImportEntry end;    // all zero
};

static_assert(sizeof(ImportTableRecord) == 24, "ImportTable is 24 bytes");
static_assert(sizeof(ImportEntry) == 8, "ImportTable layout");
static_assert(offsetof(ImportEntry, id) == 0, "ImportTable layout");
static_assert(offsetof(ImportTableRecord, panel) == 0x00, "ImportTable layout");
static_assert(offsetof(ImportTableRecord, global) == 0x08, "ImportTable layout");
static_assert(offsetof(ImportTableRecord, end) == 0x10, "ImportTable layout");
static_assert(offsetof(ImportEntry, table) == 4, "ImportTable layout");

constexpr uint32_t panel_table_id = 0x0F;
constexpr uint32_t global_table_id = 0x01;

// ---- The gauge: header and its one static image element ---------------------------------------

struct GaugeHeader {
    uint32_t version;    // 0x320
    const char* name;    // "engine_start"
    void** element_list; // -> element_list
    HeaderRoutineFn routine_1;
    HeaderValueRoutineFn routine_2;
    HeaderRoutineFn routine_3;
    HeaderRoutineFn routine_4;
    HeaderValueRoutineFn routine_5;
    HeaderRoutineFn routine_6;
    HeaderRoutineFn routine_7;
    uint32_t reserved_28;      // 0
    uint32_t value_2c;         // 10
    uint8_t zero[0xD0 - 0x30]; // all zero
};

static_assert(sizeof(GaugeHeader) == 208, "GaugeHeader is 208 bytes");
static_assert(offsetof(GaugeHeader, version) == 0x00, "GaugeHeader layout");
static_assert(offsetof(GaugeHeader, name) == 0x04, "GaugeHeader layout");
static_assert(offsetof(GaugeHeader, element_list) == 0x08, "GaugeHeader layout");
static_assert(offsetof(GaugeHeader, routine_1) == 0x0C, "GaugeHeader layout");
static_assert(offsetof(GaugeHeader, routine_2) == 0x10, "GaugeHeader layout");
static_assert(offsetof(GaugeHeader, routine_3) == 0x14, "GaugeHeader layout");
static_assert(offsetof(GaugeHeader, routine_4) == 0x18, "GaugeHeader layout");
static_assert(offsetof(GaugeHeader, routine_5) == 0x1C, "GaugeHeader layout");
static_assert(offsetof(GaugeHeader, routine_6) == 0x20, "GaugeHeader layout");
static_assert(offsetof(GaugeHeader, routine_7) == 0x24, "GaugeHeader layout");
static_assert(offsetof(GaugeHeader, reserved_28) == 0x28, "GaugeHeader layout");
static_assert(offsetof(GaugeHeader, value_2c) == 0x2C, "GaugeHeader layout");
static_assert(offsetof(GaugeHeader, zero) == 0x30, "GaugeHeader layout");

// The host's static image element record has no fixed length, and a host whose record is longer
// than ours keeps its own bookkeeping in the tail. The record gets 1 KiB, zero past 0x34: room
// for any such tail within the module's own bytes, with nothing else of the module's inside.
constexpr uint32_t element_header_size = 0x400;

struct ElementHeader {
    uint32_t kind;           // 0: static image
    uint32_t bitmap_id;      // 256
    uint32_t reserved_08[6]; // 0
    GaugeHeader* gauge;      // back to GaugeHeader
    uint32_t reserved_24[3]; // 0
    uint32_t flags;          // 0x83
    uint8_t zero[element_header_size - 0x34];
};

static_assert(sizeof(ElementHeader) == element_header_size, "ElementHeader size");
static_assert(offsetof(ElementHeader, kind) == 0x00, "ElementHeader layout");
static_assert(offsetof(ElementHeader, bitmap_id) == 0x04, "ElementHeader layout");
static_assert(offsetof(ElementHeader, reserved_08) == 0x08, "ElementHeader layout");
static_assert(offsetof(ElementHeader, gauge) == 0x20, "ElementHeader layout");
static_assert(offsetof(ElementHeader, reserved_24) == 0x24, "ElementHeader layout");
static_assert(offsetof(ElementHeader, flags) == 0x30, "ElementHeader layout");
static_assert(offsetof(ElementHeader, zero) == 0x34, "ElementHeader layout");

constexpr uint32_t gauge_header_version = 0x320;
constexpr uint32_t bitmap_resource_id = 256;
constexpr uint32_t element_flags = 0x83;

// ---- Linkage: the module's entry record ------------------------------------------------------

struct LinkageRecord {
    uint32_t constant_00;   // 0x13
    LifecycleFn init;       // module_init
    LifecycleFn deinit;     // module_deinit
    uint32_t constant_0c;   // 0
    uint32_t constant_10;   // 0
    uint32_t constant_14;   // 0x900
    GaugeHeader* gauges[2]; // the one gauge, then null
};

static_assert(sizeof(LinkageRecord) == 32, "Linkage is 32 bytes");
static_assert(offsetof(LinkageRecord, constant_00) == 0x00, "Linkage layout");
static_assert(offsetof(LinkageRecord, init) == 0x04, "Linkage layout");
static_assert(offsetof(LinkageRecord, deinit) == 0x08, "Linkage layout");
static_assert(offsetof(LinkageRecord, constant_0c) == 0x0C, "Linkage layout");
static_assert(offsetof(LinkageRecord, constant_10) == 0x10, "Linkage layout");
static_assert(offsetof(LinkageRecord, constant_14) == 0x14, "Linkage layout");
static_assert(offsetof(LinkageRecord, gauges) == 0x18, "Linkage layout");

// The exported records. The host fills ImportTable's table pointers before module_init.
extern "C" {
extern ImportTableRecord ImportTable;
extern LinkageRecord Linkage;
}

extern GaugeHeader gauge_header;
extern ElementHeader element_header;
extern void* element_list[1];

void ES_STDCALL module_init();
void ES_STDCALL module_deinit();

// The callbacks that module_init hands to the host and to Windows, and module_deinit takes back
// (their bodies are the start commands' and the sequencer's). Each returns at once while the
// module is not initialised, and from the top of module_deinit on.

// The periodic callback the host calls repeatedly; none of its arguments is read. It also
// returns at once when called from inside a call out of an update that runs (the next call's
// time difference covers that call).
void ES_STDCALL on_update(uint32_t, uint32_t, uint32_t, uint32_t);

// The key event handler; only the event number is read. Answers false on every path.
bool ES_STDCALL on_key_event(uint32_t event, uint32_t data, void* user_data);

// The WH_KEYBOARD hook procedure: Ctrl+E arms an automatic start and is swallowed. While the
// module is not initialised every key passes on untouched.
intptr_t ES_STDCALL keyboard_hook(int32_t code, uintptr_t wparam, intptr_t lparam);

// The panel and global service tables as the host left them in ImportTable.
inline const void* panel_table() {
    return ImportTable.panel.table;
}
inline const void* global_table() {
    return ImportTable.global.table;
}
