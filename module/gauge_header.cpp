// The gauge "engine_start": its header, its one static image element, and the seven header
// routines, each of which only hands the element to the matching element service.
#include "module/exports.h"

namespace {

// The element as the host sees it: entry 0 of Linkage's gauge list, its element list, entry 0.
// Found afresh at every call, with the panel table as ImportTable holds it now.
void* element() {
    return Linkage.gauges[0]->element_list[0];
}

void forward(uint32_t slot) {
    service_at<ElementServiceFn>(panel_table(), slot)(element());
}

void forward_value(uint32_t slot, uint32_t value) {
    service_at<ElementValueServiceFn>(panel_table(), slot)(element(), value);
}

void ES_STDCALL header_routine_1() {
    forward(panel_slot::element_service_1);
}
void ES_STDCALL header_routine_2(uint32_t value) {
    forward_value(panel_slot::element_service_2, value);
}
void ES_STDCALL header_routine_3() {
    forward(panel_slot::element_service_3);
}
void ES_STDCALL header_routine_4() {
    forward(panel_slot::element_service_4);
}
void ES_STDCALL header_routine_5(uint32_t value) {
    forward_value(panel_slot::element_service_5, value);
}
void ES_STDCALL header_routine_6() {
    forward(panel_slot::element_service_6);
}
void ES_STDCALL header_routine_7() {
    forward(panel_slot::element_service_7);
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
