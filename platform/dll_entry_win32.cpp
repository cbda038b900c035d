// The library's entry point: nothing happens at load or unload; module_init does the wiring.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
