// The stand-in simulator host: the panel and global service tables with every slot the module
// uses at its offset, a store of simulator variable values by token, the named variables, and
// a log of every service call with its arguments. Tests and the bench drive the module through
// it exactly as a simulator would: the module's own records and callbacks, nothing else.
#pragma once

#include <cstdint>

#include "module/exports.h"
#include "module/host_interface.h"

// What the host does with a key event that the module raises.
enum class Delivery {
    record,   // only record it
    nested,   // hand it to the key handler inside raise_key_event, before that call returns
    deferred, // hand it to the key handler at the next host_deliver_deferred()
};

enum class HostCallKind : uint32_t {
    element_service, // a: service number 1..7, ptr: element, b: value (services 2 and 5)
    refresh_var,     // a: token, ptr: the record
    find_named_var,  // a: id returned
    register_named_var,
    set_named_var,   // a: id, value
    raise_key_event, // a: event, b: data
    add_key_handler, // ptr: handler, b: user data
    remove_key_handler,
    add_periodic, // a: id, ptr: callback, b: the third argument, c: the fourth
    remove_periodic,
};

struct HostCall {
    HostCallKind kind;
    uint32_t a;
    uint32_t b;
    uint32_t c;
    const void* ptr;
    double value;
    char name[16]; // named-variable calls
};

constexpr int host_log_capacity = 8192;
constexpr uint32_t host_token_limit = 0x400; // every token the module uses is below this
constexpr int host_max_named = 4;
constexpr int host_max_deferred = 64;

struct NamedVar {
    char name[16];
    int32_t id;
    double value;
    int sets;
};

// How the host's services misbehave: every fault knob in one record, all off in HostKnobs{}.
struct HostKnobs {
    // The MXCSR that refresh_var, set_named_var and raise_key_event leave behind, as foreign
    // code running inside them might (0: the one they found).
    uint32_t leave_mxcsr;
    // Something a service (any of them) does before it returns, as the simulator or another
    // gauge might: calls into the module, at the reenter_at-th call (counted from 1) of the
    // kind reenter_kind.
    HostCallKind reenter_kind;
    int reenter_at;
    int reenter_seen; // calls of that kind so far
    void (*reenter)();
};

struct Host {
    const void* panel[panel_slot::table_size / 4];
    const void* global[global_slot::table_size / 4];

    double values[host_token_limit]; // simulator variables by token
    uint32_t refresh_counts[host_token_limit];

    // What the module registered, and how often.
    PeriodicFn periodic;
    int periodic_registrations; // adds minus removes
    KeyHandlerFn key_handler;
    int key_handler_registrations;

    NamedVar named[host_max_named];
    int named_count;

    Delivery delivery;
    int nesting;     // depth of key handler calls made from inside raise_key_event
    int max_nesting; // deepest seen
    uint32_t deferred[host_max_deferred];
    int deferred_count;

    // Every service call, in order; calls past the capacity are counted but not kept.
    HostCall log[host_log_capacity];
    int log_count;
    long long calls_total;
    long long key_events_raised;
    // Optional observer of every raised key event (the bench's timeline).
    void (*on_raise)(void* context, uint32_t event);
    void* on_raise_context;

    // The SSE control and status word (MXCSR) that every call into the module runs with (0:
    // the caller's own), and the calls after which the host found another one.
    uint32_t call_mxcsr;
    int mxcsr_changes;
    HostKnobs knobs; // how its services misbehave; all off after host_reset
};

extern Host g_host;

// Back to an empty host: no registrations, every value 0.0, an empty log.
void host_reset();

// Around each call that the host (or a test in its place) makes into the module: sets
// call_mxcsr, if any, for the call, counts a call that returns with another, and puts the
// caller's MXCSR back afterwards.
struct HostCallMxcsr {
    HostCallMxcsr();
    ~HostCallMxcsr();
    HostCallMxcsr(const HostCallMxcsr&) = delete;
    HostCallMxcsr& operator=(const HostCallMxcsr&) = delete;

    uint32_t caller;
};

// Fills the module's ImportTable with the two service tables, as a simulator does before
// module_init.
void host_attach(ImportTableRecord* import_table);

void host_set(uint32_t token, double value);
double host_get(uint32_t token);

// One periodic call at the given simulator time (variable 0x25C), if a callback is registered.
void host_tick(double sim_time);

// One key event handed to the registered key handler; answers what it returned.
bool host_key_event(uint32_t event);

// Hands the key events kept back by Delivery::deferred to the handler.
void host_deliver_deferred();

// The named variable, or null.
const NamedVar* host_named(const char* name);

void host_clear_log();
// Key events raised since the log was cleared, in order; answers how many were copied.
int host_raised_events(uint32_t* out, int capacity);
// The number of logged calls of one kind.
int host_count(HostCallKind kind);
