// The gauge "engine_start": its header, its one static image element, and the seven header
// routines, each of which only hands the element to the matching element service.
#include "module/exports.h"
#include "module/host_services.h"

namespace {

// The element as the host sees it: entry 0 of Linkage's gauge list, its element list, entry 0.
// Found afresh at every call, with the panel table as ImportTable holds it now.
void* element() {
    return Linkage.gauges[0]->element_list[0];
}

void ES_STDCALL header_routine_1() {
    element_service_1(element());
}
void ES_STDCALL header_routine_2(uint32_t value) {
    element_service_2(element(), value);
}
void ES_STDCALL header_routine_3() {
    element_service_3(element());
}
void ES_STDCALL header_routine_4() {
    element_service_4(element());
}
void ES_STDCALL header_routine_5(uint32_t value) {
    element_service_5(element(), value);
}
void ES_STDCALL header_routine_6() {
    element_service_6(element());
}
void ES_STDCALL header_routine_7() {
    element_service_7(element());
}

} // namespace

// Writable, as the host may keep its own bookkeeping in the zero parts of both records.
GaugeHeader gauge_header = {
    gauge_header_version,
    "engine_start",
    element_list,
    &header_routine_1,
    &header_routine_2,
    &header_routine_3,
    &header_routine_4,
    &header_routine_5,
    &header_routine_6,
    &header_routine_7,
    0,
    10,
    {},
};

ElementHeader element_header = {
    0, bitmap_resource_id, {}, &gauge_header, {}, element_flags, {},
};

void* element_list[1] = {&element_header};
