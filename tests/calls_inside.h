// Calls that a host or the add-on makes into the module from inside one of the module's own calls
// out (a periodic call, a key event, a module_init), each made through `make` and tallied: how
// many were made, and the host calls and exchanges they made in turn.
#pragma once

#include <cstdint>

#include "standin/fixture.h"

struct CallsInside {
    int calls = 0;
    int host_calls = 0;     // the host's calls logged meanwhile
    uint32_t exchanges = 0; // messages the add-on received meanwhile

    void make(void (*call)()) {
        const int logged = g_host.log_count;
        const uint32_t received = g_peer.exchanges;
        call();
        ++calls;
        host_calls += g_host.log_count - logged;
        exchanges += g_peer.exchanges - received;
    }
};
