// A loaded module with the stand-in host and add-on around it: what every test, the bench and
// the benchmarks start from. In the win32 build the module is the real .gau.
#pragma once

#include "standin/host.h"
#include "standin/peer.h"
#include "standin/system.h"

struct Rig {
    LoadedModule module;
    bool loaded;
    bool initialised; // module_init called and no module_deinit since
    char error[512];  // a full path and Windows' words for why it failed
};

extern Rig g_rig;

// Loads the module afresh (fresh state), with an empty host attached to its ImportTable and
// the add-on absent. Answers false with g_rig.error set.
bool rig_load(const char* path = nullptr);
// Unloads the module; like a simulator, calls module_deinit first when it is still wired.
void rig_unload();

// The host's calls through Linkage.
void rig_init();
void rig_deinit();
