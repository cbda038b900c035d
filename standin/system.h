// What the world needs from the system around the module: loading the module and the add-on's
// window (the keyboard is standin/keyboard.h). standin/system_win32.cpp does it for real under
// wine (LoadLibrary of the .gau, a top-level window of class "UIPCMAIN"); the native build's
// standin/system_native.cpp uses the linked module and the platform's native body of
// platform/native.h.
#pragma once

#include <cstdint>

#include "module/exports.h"

struct LoadedModule {
    ImportTableRecord* import_table;
    LinkageRecord* linkage;
    void* library; // the loaded .gau; null in the native build
};

// The module file to load in the win32 build: the .gau beside the running program.
constexpr char module_file_name[] = "engine_start.gau";

// Loads the module with every field at its load value: the win32 build the file at `path`
// (UTF-8), or when it is null or empty the one beside the running program. Answers false with a
// reason in `error`.
bool system_load_module(LoadedModule* out, const char* path, char* error, int error_size);
void system_unload_module(LoadedModule* module);

// The address range of the module's code: every request block's header must point into it.
void system_module_code_range(const LoadedModule* module, uintptr_t* begin, uintptr_t* end);
// The address range of the running program's own code: for programs that link the module's
// objects in (the client's tests), whose blocks' headers point there.
void system_program_code_range(uintptr_t* begin, uintptr_t* end);

// The add-on's window. `proc` answers each message as the window's procedure would.
using PeerWindowProc = intptr_t (*)(void* context, uint32_t message, uintptr_t wparam,
                                    intptr_t lparam);
void* system_create_peer_window(const char* class_name, PeerWindowProc proc, void* context);
void system_destroy_peer_window(void* window);
