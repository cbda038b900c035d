#include <windows.h>

#include "files/console.h"

bool console_is_own() {
    DWORD processes[2];
    return GetConsoleProcessList(processes, 2) == 1;
}
