#include "standin/host.h"

#include <xmmintrin.h>

#include <cstring>

#include "standin/numbers.h"

Host g_host;

namespace {

// Each call adds to calls_total, even past the log's capacity. Once the log is full it hands back
// a static scratch record, so callers can write fields without a bounds check. That record is
// overwritten by the next overflowing call and never counted in log_count.
HostCall& record(HostCallKind kind) {
    ++g_host.calls_total;
    static HostCall overflow;
    if (g_host.log_count >= host_log_capacity) {
        overflow = HostCall{};
        overflow.kind = kind;
        return overflow;
    }
    HostCall& c = g_host.log[g_host.log_count++];
    c = HostCall{};
    c.kind = kind;
    return c;
}

// A linear strcmp search over the registered names, so name must not be null. Answers null when no
// name matches.
NamedVar* named(const char* name) {
    for (int i = 0; i < g_host.named_count; ++i) {
        if (std::strcmp(g_host.named[i].name, name) == 0) {
            return &g_host.named[i];
        }
    }
    return nullptr;
}

void copy_name(char (&out)[16], const char* name) {
    // A null name becomes empty. strncpy leaves the result unterminated when the source has 15 or
    // more characters, so the next line always terminates it.
    std::strncpy(out, name != nullptr ? name : "", sizeof out - 1);
    out[sizeof out - 1] = 0;
}

// The registered key handler, called as the host calls it (with the host's MXCSR, if any).
bool call_key_handler(uint32_t event, uint32_t data) {
    // The guard lives until the handler returns, so the handler runs with call_mxcsr and the
    // caller's MXCSR comes back afterwards.
    const HostCallMxcsr call;
    // The handler always gets null user data. The value given to add_key_handler is only logged.
    return g_host.key_handler(event, data, nullptr);
}

// What every service does last, if told to: call into the module.
void reenter_if_due(HostCallKind kind) {
    // reenter_seen grows only for calls of reenter_kind while a reenter function is set, so the
    // equality fires exactly once. For example, with reenter_at 3 it fires on the third such call.
    // A reenter_at of 0 never fires, because the count is at least 1 after the increment.
    if (g_host.knobs.reenter != nullptr && kind == g_host.knobs.reenter_kind &&
        ++g_host.knobs.reenter_seen == g_host.knobs.reenter_at) {
        g_host.knobs.reenter();
    }
}

// What refresh_var, set_named_var and raise_key_event do last: call into the module, and leave
// another MXCSR behind, if told to.
void after_service(HostCallKind kind) {
    reenter_if_due(kind);
    // 0 switches this off and leaves the MXCSR as the service found it.
    if (g_host.knobs.leave_mxcsr != 0) {
        _mm_setcsr(g_host.knobs.leave_mxcsr);
    }
}

// ---- The services ------------------------------------------------------------------------

template <int N> uint32_t ES_STDCALL element_service(void* element) {
    HostCall& c = record(HostCallKind::element_service);
    c.a = N;
    c.ptr = element;
    reenter_if_due(HostCallKind::element_service);
    return 0;
}

template <int N> uint32_t ES_STDCALL element_value_service(void* element, uint32_t value) {
    HostCall& c = record(HostCallKind::element_service);
    c.a = N;
    c.ptr = element;
    c.b = value;
    reenter_if_due(HostCallKind::element_service);
    return 0;
}

uint32_t ES_STDCALL refresh_var(SimVar* var) {
    HostCall& c = record(HostCallKind::refresh_var);
    c.a = var->token;
    c.ptr = var;
    // A token at or above the limit is logged, but the record's value is left as it was and
    // nothing is counted.
    if (var->token < host_token_limit) {
        var->value = g_host.values[var->token];
        ++g_host.refresh_counts[var->token];
    }
    after_service(HostCallKind::refresh_var);
    return 0;
}

int32_t ES_STDCALL find_named_var(const char* name) {
    HostCall& c = record(HostCallKind::find_named_var);
    copy_name(c.name, name);
    const NamedVar* v = named(name);
    // 0 stands for "not found", both in the log and in the answer.
    c.a = v != nullptr ? static_cast<uint32_t>(v->id) : 0;
    reenter_if_due(HostCallKind::find_named_var);
    return v != nullptr ? v->id : 0;
}

int32_t ES_STDCALL register_named_var(const char* name) {
    HostCall& c = record(HostCallKind::register_named_var);
    copy_name(c.name, name);
    NamedVar* v = named(name);
    // Registering an existing name answers its id again. Once all host_max_named (4) slots are
    // taken, a new name gets 0.
    if (v == nullptr && g_host.named_count < host_max_named) {
        v = &g_host.named[g_host.named_count++];
        copy_name(v->name, name);
        // The id is taken after the increment, so the first name gets 0x7001 and the fourth gets
        // 0x7004.
        v->id = 0x7000 + g_host.named_count; // ids that no other number in the module equals
    }
    c.a = v != nullptr ? static_cast<uint32_t>(v->id) : 0;
    reenter_if_due(HostCallKind::register_named_var);
    return v != nullptr ? v->id : 0;
}

uint32_t ES_STDCALL set_named_var(int32_t id, double value) {
    HostCall& c = record(HostCallKind::set_named_var);
    c.a = static_cast<uint32_t>(id);
    c.value = value;
    // Every entry with the id is updated. An unknown id is only logged.
    for (int i = 0; i < g_host.named_count; ++i) {
        if (g_host.named[i].id == id) {
            g_host.named[i].value = value;
            ++g_host.named[i].sets;
        }
    }
    after_service(HostCallKind::set_named_var);
    return 0;
}

uint32_t ES_STDCALL raise_key_event(uint32_t event, uint32_t data) {
    HostCall& c = record(HostCallKind::raise_key_event);
    c.a = event;
    c.b = data;
    ++g_host.key_events_raised;
    if (g_host.on_raise != nullptr) {
        g_host.on_raise(g_host.on_raise_context, event);
    }
    // Nested delivery stops at 16 levels deep. Past that, or with no handler, the event is only
    // recorded. The deferred queue drops events once 64 are waiting.
    if (g_host.delivery == Delivery::nested && g_host.key_handler != nullptr &&
        g_host.nesting < 16) {
        ++g_host.nesting;
        if (g_host.nesting > g_host.max_nesting) {
            g_host.max_nesting = g_host.nesting;
        }
        call_key_handler(event, data);
        --g_host.nesting;
    } else if (g_host.delivery == Delivery::deferred && g_host.deferred_count < host_max_deferred) {
        g_host.deferred[g_host.deferred_count++] = event;
    }
    after_service(HostCallKind::raise_key_event);
    // Answers 1 whatever happened to the event.
    return 1;
}

uint32_t ES_STDCALL add_key_handler(KeyHandlerFn handler, void* user_data) {
    HostCall& c = record(HostCallKind::add_key_handler);
    c.ptr = reinterpret_cast<const void*>(handler);
    // Only the low 32 bits of user_data are logged.
    c.b = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(user_data));
    // Only one handler is kept. A later add replaces it, while registrations counts every add.
    g_host.key_handler = handler;
    ++g_host.key_handler_registrations;
    reenter_if_due(HostCallKind::add_key_handler);
    return 1;
}

uint32_t ES_STDCALL remove_key_handler(KeyHandlerFn handler, void* user_data) {
    HostCall& c = record(HostCallKind::remove_key_handler);
    c.ptr = reinterpret_cast<const void*>(handler);
    c.b = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(user_data));
    // Removing any other handler is logged but changes nothing. The handler is cleared once
    // removes have caught up with adds.
    if (handler == g_host.key_handler) {
        --g_host.key_handler_registrations;
        if (g_host.key_handler_registrations <= 0) {
            g_host.key_handler = nullptr;
        }
    }
    reenter_if_due(HostCallKind::remove_key_handler);
    return 1;
}

uint32_t ES_STDCALL add_periodic(uint32_t id, PeriodicFn callback, uint32_t p3, uint32_t p4) {
    HostCall& c = record(HostCallKind::add_periodic);
    c.a = id;
    c.ptr = reinterpret_cast<const void*>(callback);
    c.b = p3;
    c.c = p4;
    g_host.periodic = callback;
    ++g_host.periodic_registrations;
    reenter_if_due(HostCallKind::add_periodic);
    return 1;
}

uint32_t ES_STDCALL remove_periodic(uint32_t id, PeriodicFn callback, uint32_t p3, uint32_t p4) {
    HostCall& c = record(HostCallKind::remove_periodic);
    c.a = id;
    c.ptr = reinterpret_cast<const void*>(callback);
    c.b = p3;
    c.c = p4;
    // Same rule as for key handlers: one callback, cleared once the registration count drops to 0
    // or below.
    if (callback == g_host.periodic) {
        --g_host.periodic_registrations;
        if (g_host.periodic_registrations <= 0) {
            g_host.periodic = nullptr;
        }
    }
    reenter_if_due(HostCallKind::remove_periodic);
    return 1;
}

template <typename Fn> void put(const void** table, uint32_t offset, Fn fn) {
    // Slot numbers are byte offsets, so dividing by 4 gives the entry index. For example, offset
    // 0x0C goes to index 3.
    table[offset / 4] = reinterpret_cast<const void*>(fn);
}

} // namespace

// The caller's MXCSR is captured before anything is changed, so the destructor restores exactly
// it.
HostCallMxcsr::HostCallMxcsr() : caller(_mm_getcsr()) {
    if (g_host.call_mxcsr != 0) {
        _mm_setcsr(g_host.call_mxcsr);
    }
}

HostCallMxcsr::~HostCallMxcsr() {
    if (g_host.call_mxcsr != 0) {
        // A call that returns with a different MXCSR than it was given is counted. With call_mxcsr
        // at 0, nothing is set, counted or restored.
        if (_mm_getcsr() != g_host.call_mxcsr) {
            ++g_host.mxcsr_changes;
        }
        _mm_setcsr(caller);
    }
}

void host_reset() {
    // The memset also clears knobs, nesting and the deferred queue. It sets delivery to its first
    // enumerator, Delivery::record.
    std::memset(static_cast<void*>(&g_host), 0, sizeof g_host);
    // The tables were zeroed with everything else, so they must be refilled on every reset.
    const void** p = g_host.panel;
    put(p, panel_slot::element_service_1, &element_service<1>);
    put(p, panel_slot::element_service_2, &element_value_service<2>);
    put(p, panel_slot::element_service_3, &element_service<3>);
    put(p, panel_slot::element_service_4, &element_service<4>);
    put(p, panel_slot::element_service_5, &element_value_service<5>);
    put(p, panel_slot::element_service_6, &element_service<6>);
    put(p, panel_slot::element_service_7, &element_service<7>);
    put(p, panel_slot::refresh_var, &refresh_var);
    put(p, panel_slot::find_named_var, &find_named_var);
    put(p, panel_slot::register_named_var, &register_named_var);
    put(p, panel_slot::set_named_var, &set_named_var);
    put(p, panel_slot::raise_key_event, &raise_key_event);
    put(p, panel_slot::add_key_handler, &add_key_handler);
    put(p, panel_slot::remove_key_handler, &remove_key_handler);
    put(g_host.global, global_slot::add_periodic_callback, &add_periodic);
    put(g_host.global, global_slot::remove_periodic_callback, &remove_periodic);
}

void host_attach(ImportTableRecord* import_table) {
    // The tables live inside g_host, so a later host_reset refills them in place without a new
    // attach.
    import_table->panel.table = g_host.panel;
    import_table->global.table = g_host.global;
}

void host_set(uint32_t token, double value) {
    // Out-of-range tokens are ignored here and read back as 0.0 from host_get.
    if (token < host_token_limit) {
        g_host.values[token] = value;
    }
}

double host_get(uint32_t token) {
    return token < host_token_limit ? g_host.values[token] : 0.0;
}

void host_tick(double sim_time) {
    // The time is stored before the callback runs, so a refresh_var made inside it sees the new
    // value.
    host_set(tok_sim_time, sim_time);
    if (g_host.periodic != nullptr) {
        const HostCallMxcsr call;
        g_host.periodic(0, 0, 0, 0);
    }
}

bool host_key_event(uint32_t event) {
    // Answers false without calling anything when no handler is registered.
    return g_host.key_handler != nullptr && call_key_handler(event, 0);
}

void host_deliver_deferred() {
    // Events that the handler raises while these are delivered are kept for the next call.
    uint32_t pending[host_max_deferred];
    const int n = g_host.deferred_count;
    // The queue is copied and emptied before delivery. Events raised during delivery then start a
    // fresh queue for the next call, rather than being handed over in this loop or overwriting
    // entries still pending.
    std::memcpy(pending, g_host.deferred, sizeof(uint32_t) * static_cast<size_t>(n));
    g_host.deferred_count = 0;
    for (int i = 0; i < n; ++i) {
        host_key_event(pending[i]);
    }
}

const NamedVar* host_named(const char* name) {
    return named(name);
}

void host_clear_log() {
    // Only the kept entries are discarded. calls_total, key_events_raised and the other counters
    // keep running.
    g_host.log_count = 0;
}

int host_raised_events(uint32_t* out, int capacity) {
    int n = 0;
    // Reads only kept entries, so raises made after the log filled are missing. It also stops once
    // out holds capacity events.
    for (int i = 0; i < g_host.log_count && n < capacity; ++i) {
        if (g_host.log[i].kind == HostCallKind::raise_key_event) {
            out[n++] = g_host.log[i].a;
        }
    }
    return n;
}

int host_count(HostCallKind kind) {
    int n = 0;
    for (int i = 0; i < g_host.log_count; ++i) {
        // The comparison adds 1 for a match and 0 otherwise.
        n += g_host.log[i].kind == kind;
    }
    return n;
}
