// The library's entry point: on a processor without SSE2 a process that attaches gets a clean
// load failure; otherwise nothing happens at load or unload, and module_init does the wiring.
#include <windows.h>

#include "platform/platform.h"

static_assert(DLL_PROCESS_ATTACH == plat_process_attach, "the attach notification");

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    return plat_may_load(reason) ? TRUE : FALSE;
}
