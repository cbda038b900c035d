# The .gau as Windows sees it: a 32-bit i386 DLL that imports only KERNEL32, USER32 and msvcrt,
# and from them only functions that Windows XP SP3 has (IsProcessorFeaturePresent among them,
# for the entry's SSE2 check), and exports exactly ImportTable and Linkage.
# cmake -DOBJDUMP=<objdump> -DMODULE=<file.gau> -P check_module_file.cmake
cmake_policy(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${MODULE}")
endif()

set(problems "")
if(NOT dump MATCHES "file format pei-i386")
    string(APPEND problems "not a PE i386 file\n")
endif()
if(NOT dump MATCHES "Magic[ \t]+010b[ \t]+\\(PE32\\)")
    string(APPEND problems "not PE32\n")
endif()
# IMAGE_FILE_DLL (0x2000) in the file header's characteristics.
if(NOT dump MATCHES "\nCharacteristics 0x([0-9a-fA-F]+)")
    string(APPEND problems "no characteristics\n")
else()
    math(EXPR is_dll "0x${CMAKE_MATCH_1} & 0x2000")
    if(is_dll EQUAL 0)
        string(APPEND problems "not a DLL (characteristics 0x${CMAKE_MATCH_1})\n")
    endif()
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
list(TRANSFORM imports REPLACE "DLL Name: " "")
list(TRANSFORM imports TOUPPER)
list(SORT imports)
if(NOT imports STREQUAL "KERNEL32.DLL;MSVCRT.DLL;USER32.DLL")
    string(APPEND problems "imports: ${imports}\n")
endif()

# Every imported function, as DLL:name: the Windows calls the module makes, and what mingw's C
# runtime needs at load and unload, all present on Windows XP SP3. Anything else (a newer
# runtime's GetTickCount64 or AddVectoredExceptionHandler, say) would keep the module from
# loading there.
set(allowed_imports
    USER32.DLL:CallNextHookEx USER32.DLL:FindWindowExA USER32.DLL:SendMessageA
    USER32.DLL:SetWindowsHookExA USER32.DLL:UnhookWindowsHookEx KERNEL32.DLL:GetCurrentThreadId
    KERNEL32.DLL:IsProcessorFeaturePresent
    KERNEL32.DLL:DeleteCriticalSection KERNEL32.DLL:EnterCriticalSection KERNEL32.DLL:FreeLibrary
    KERNEL32.DLL:GetLastError KERNEL32.DLL:GetModuleHandleA KERNEL32.DLL:GetProcAddress
    KERNEL32.DLL:InitializeCriticalSection KERNEL32.DLL:LeaveCriticalSection
    KERNEL32.DLL:LoadLibraryA KERNEL32.DLL:Sleep KERNEL32.DLL:TlsGetValue
    KERNEL32.DLL:VirtualProtect KERNEL32.DLL:VirtualQuery
    MSVCRT.DLL:_amsg_exit MSVCRT.DLL:_initterm MSVCRT.DLL:_iob MSVCRT.DLL:_lock
    MSVCRT.DLL:_unlock MSVCRT.DLL:abort MSVCRT.DLL:calloc MSVCRT.DLL:free MSVCRT.DLL:fwrite
    MSVCRT.DLL:realloc MSVCRT.DLL:strlen MSVCRT.DLL:strncmp MSVCRT.DLL:vfprintf
    MSVCRT.DLL:memcpy MSVCRT.DLL:memmove MSVCRT.DLL:memset)
include(${CMAKE_CURRENT_LIST_DIR}/windows_file.cmake)
es_imported_functions("${dump}" functions)
if(NOT functions)
    string(APPEND problems "no imported functions found\n")
endif()
foreach(f IN LISTS functions)
    if(NOT f IN_LIST allowed_imports)
        string(APPEND problems "imports ${f}, not in the allowed set\n")
    endif()
endforeach()
# The entry point asks whether the processor has SSE2, with which the module computes.
if(NOT "KERNEL32.DLL:IsProcessorFeaturePresent" IN_LIST functions)
    string(APPEND problems "does not import IsProcessorFeaturePresent (the entry's SSE2 check)\n")
endif()

# The name table of the export directory: "[   n] name" lines after "[Ordinal/Name Pointer] Table".
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" at)
if(at LESS 0)
    string(APPEND problems "no export name table\n")
else()
    string(SUBSTRING "${dump}" ${at} -1 tail)
    string(REGEX MATCH "Table\n(([ \t]+\\[ *[0-9]+\\] [^\n]+\n)*)" _ "${tail}")
    string(REGEX REPLACE "[ \t]+\\[ *[0-9]+\\] ([^\n]+)\n" "\\1;" exports "${CMAKE_MATCH_1}")
    list(REMOVE_ITEM exports "")
    list(SORT exports)
    if(NOT exports STREQUAL "ImportTable;Linkage")
        string(APPEND problems "exports: ${exports}\n")
    endif()
endif()

if(problems)
    message(FATAL_ERROR "${MODULE}:\n${problems}")
endif()
list(LENGTH functions function_count)
message(STATUS "${MODULE}: PE32 i386 DLL; imports ${function_count} functions of ${imports}; "
               "exports ${exports}")
