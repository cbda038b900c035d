// The library's entry point: nothing happens at load or unload; module_init does the wiring.
#include <windows.h>

#include <cstdlib>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}

// What the C++ runtime runs for an exception that nobody catches: the only one the module can
// raise is the request block's std::bad_alloc, which module_init lets go to the host. The
// runtime's own handler would print the exception's name to the simulator's standard error,
// and with its name demangler it makes up almost half of the module file; the module writes
// nothing, so it only ends the process, as that handler does after printing.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
} // namespace __gnu_cxx
