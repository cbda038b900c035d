// The host's services, one wrapper each, named as the host names them: the only place in the
// module that reads a service table. Each reads its table pointer from ImportTable and the
// service from its slot afresh at every call. Inline: a step makes eleven refreshes, and each
// costs little more than the call to the host.
#pragma once

#include <cstdint>
#include <cstring>

#include "module/exports.h"
#include "module/host_interface.h"

namespace host_detail {

// The service at a byte offset of a table.
template <typename Fn> inline Fn service_at(const void* table, uint32_t offset) {
    Fn fn;
    std::memcpy(&fn, static_cast<const unsigned char*>(table) + offset, sizeof fn);
    return fn;
}

} // namespace host_detail

// ---- Panel service table -----------------------------------------------------------------------
// Every result but the identifiers of the two named-variable lookups is ignored.

inline void refresh_var(SimVar* var) {
    host_detail::service_at<RefreshVarFn>(panel_table(), panel_slot::refresh_var)(var);
}

inline int32_t find_named_var(const char* name) {
    return host_detail::service_at<FindNamedVarFn>(panel_table(), panel_slot::find_named_var)(name);
}

inline int32_t register_named_var(const char* name) {
    return host_detail::service_at<RegisterNamedVarFn>(panel_table(),
                                                       panel_slot::register_named_var)(name);
}

inline void set_named_var(int32_t id, double value) {
    host_detail::service_at<SetNamedVarFn>(panel_table(), panel_slot::set_named_var)(id, value);
}

// With data 0: the module raises no event with data of its own.
inline void raise_key_event(uint32_t event) {
    host_detail::service_at<RaiseKeyEventFn>(panel_table(), panel_slot::raise_key_event)(event, 0);
}

inline void add_key_handler(KeyHandlerFn handler, void* user_data) {
    host_detail::service_at<AddKeyHandlerFn>(panel_table(), panel_slot::add_key_handler)(handler,
                                                                                         user_data);
}

inline void remove_key_handler(KeyHandlerFn handler, void* user_data) {
    host_detail::service_at<RemoveKeyHandlerFn>(panel_table(),
                                                panel_slot::remove_key_handler)(handler, user_data);
}

// The element services: each hands the gauge's element (and, for 2 and 5, a value) to the host.
inline void element_service_1(void* element) {
    host_detail::service_at<ElementServiceFn>(panel_table(),
                                              panel_slot::element_service_1)(element);
}
inline void element_service_2(void* element, uint32_t value) {
    host_detail::service_at<ElementValueServiceFn>(panel_table(),
                                                   panel_slot::element_service_2)(element, value);
}
inline void element_service_3(void* element) {
    host_detail::service_at<ElementServiceFn>(panel_table(),
                                              panel_slot::element_service_3)(element);
}
inline void element_service_4(void* element) {
    host_detail::service_at<ElementServiceFn>(panel_table(),
                                              panel_slot::element_service_4)(element);
}
inline void element_service_5(void* element, uint32_t value) {
    host_detail::service_at<ElementValueServiceFn>(panel_table(),
                                                   panel_slot::element_service_5)(element, value);
}
inline void element_service_6(void* element) {
    host_detail::service_at<ElementServiceFn>(panel_table(),
                                              panel_slot::element_service_6)(element);
}
inline void element_service_7(void* element) {
    host_detail::service_at<ElementServiceFn>(panel_table(),
                                              panel_slot::element_service_7)(element);
}

// ---- Global service table ----------------------------------------------------------------------
// With the two trailing arguments 0, as the host expects them.

inline void add_periodic_callback(uint32_t id, PeriodicFn callback) {
    host_detail::service_at<AddPeriodicFn>(global_table(),
                                           global_slot::add_periodic_callback)(id, callback, 0, 0);
}

inline void remove_periodic_callback(uint32_t id, PeriodicFn callback) {
    host_detail::service_at<RemovePeriodicFn>(
        global_table(), global_slot::remove_periodic_callback)(id, callback, 0, 0);
}
