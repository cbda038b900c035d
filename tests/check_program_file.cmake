# A program shipped beside the gauge (engine_setup.exe, engine_bench.exe) as Windows sees it: a
# 32-bit i386 console program that imports only from Windows' own DLLs, and from them only
# functions that Windows XP SP3 has; that carries a resource section with an application manifest
# asking to run as the invoker (in the asm.v2 form that Windows XP reads too) and a version
# resource whose FileVersion is the project's version.
#
# cmake -DOBJDUMP=<objdump> -DPROGRAM=<file.exe> -DVERSION=<x.y.z> -P check_program_file.cmake
cmake_policy(VERSION 3.25)

set(problems "")
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${PROGRAM}")
endif()
if(NOT dump MATCHES "file format pei-i386" OR NOT dump MATCHES "Magic[ \t]+010b[ \t]+\\(PE32\\)")
    string(APPEND problems "not a PE32 i386 file\n")
endif()
if(NOT dump MATCHES "Subsystem[ \t]+0+3[ \t]+\\(Windows CUI\\)")
    string(APPEND problems "not a console program\n")
endif()

# ---- Imports: DLL:function, every one on Windows XP SP3 ----------------------------------------
# mingw's C runtime links against msvcrt.dll, which every Windows since 2000 carries whole.
set(allowed_imports
    KERNEL32.DLL:CloseHandle KERNEL32.DLL:CreateFileW KERNEL32.DLL:CreateHardLinkW
    KERNEL32.DLL:CreateSemaphoreW KERNEL32.DLL:DeleteCriticalSection KERNEL32.DLL:DeleteFileW
    KERNEL32.DLL:EnterCriticalSection KERNEL32.DLL:FindClose KERNEL32.DLL:FindFirstFileW
    KERNEL32.DLL:FindFirstVolumeW KERNEL32.DLL:FindNextFileW KERNEL32.DLL:FindNextVolumeW
    KERNEL32.DLL:FindVolumeClose KERNEL32.DLL:FlushFileBuffers KERNEL32.DLL:FormatMessageA
    KERNEL32.DLL:FormatMessageW KERNEL32.DLL:FreeLibrary KERNEL32.DLL:GetConsoleMode
    KERNEL32.DLL:GetConsoleProcessList KERNEL32.DLL:GetConsoleWindow
    KERNEL32.DLL:GetCurrentProcessId KERNEL32.DLL:GetCurrentThreadId
    KERNEL32.DLL:GetDiskFreeSpaceExW KERNEL32.DLL:GetFileAttributesW
    KERNEL32.DLL:GetFileInformationByHandle KERNEL32.DLL:GetFileSizeEx KERNEL32.DLL:GetFileType
    KERNEL32.DLL:GetFullPathNameW KERNEL32.DLL:GetLastError KERNEL32.DLL:GetModuleFileNameA
    KERNEL32.DLL:GetModuleFileNameW KERNEL32.DLL:GetModuleHandleA KERNEL32.DLL:GetModuleHandleW
    KERNEL32.DLL:GetProcAddress KERNEL32.DLL:GetStartupInfoA KERNEL32.DLL:GetStartupInfoW
    KERNEL32.DLL:GetStdHandle KERNEL32.DLL:GetTempPathW KERNEL32.DLL:GetTickCount
    KERNEL32.DLL:GetVolumeInformationW KERNEL32.DLL:InitializeCriticalSection
    KERNEL32.DLL:IsDBCSLeadByteEx KERNEL32.DLL:LeaveCriticalSection KERNEL32.DLL:LoadLibraryA
    KERNEL32.DLL:LoadLibraryW KERNEL32.DLL:LocalFree KERNEL32.DLL:MoveFileExA
    KERNEL32.DLL:MoveFileExW KERNEL32.DLL:MultiByteToWideChar KERNEL32.DLL:ReadFile
    KERNEL32.DLL:ReleaseSemaphore KERNEL32.DLL:RemoveDirectoryW KERNEL32.DLL:SetEndOfFile
    KERNEL32.DLL:SetFileAttributesW KERNEL32.DLL:SetFilePointer KERNEL32.DLL:SetLastError
    KERNEL32.DLL:SetUnhandledExceptionFilter
    KERNEL32.DLL:Sleep KERNEL32.DLL:TlsAlloc KERNEL32.DLL:TlsFree KERNEL32.DLL:TlsGetValue
    KERNEL32.DLL:TlsSetValue KERNEL32.DLL:VirtualProtect KERNEL32.DLL:VirtualQuery
    KERNEL32.DLL:WaitForSingleObject KERNEL32.DLL:WideCharToMultiByte KERNEL32.DLL:WriteConsoleW
    KERNEL32.DLL:WriteFile
    USER32.DLL:CreateDesktopA USER32.DLL:CreateWindowExA USER32.DLL:DefWindowProcA
    USER32.DLL:DestroyWindow USER32.DLL:DispatchMessageA USER32.DLL:GetAsyncKeyState
    USER32.DLL:GetFocus USER32.DLL:GetForegroundWindow USER32.DLL:GetWindowLongA
    USER32.DLL:IsWindow USER32.DLL:MapVirtualKeyA USER32.DLL:MessageBoxW USER32.DLL:PeekMessageA
    USER32.DLL:RegisterClassA USER32.DLL:SendInput USER32.DLL:SetFocus
    USER32.DLL:SetForegroundWindow USER32.DLL:SetThreadDesktop USER32.DLL:SetWindowLongA
    USER32.DLL:SetWindowsHookExA USER32.DLL:ShowWindow USER32.DLL:TranslateMessage
    USER32.DLL:UnhookWindowsHookEx
    SHELL32.DLL:SHBrowseForFolderW SHELL32.DLL:SHGetPathFromIDListW SHELL32.DLL:ShellExecuteW
    USER32.DLL:AdjustWindowRectEx USER32.DLL:CallWindowProcW USER32.DLL:DialogBoxIndirectParamW
    USER32.DLL:DrawTextW USER32.DLL:EndDialog USER32.DLL:FindWindowExW USER32.DLL:GetDC
    USER32.DLL:GetDlgItem USER32.DLL:GetWindowLongW USER32.DLL:GetWindowTextW
    USER32.DLL:MapDialogRect USER32.DLL:ReleaseDC USER32.DLL:SendDlgItemMessageW
    USER32.DLL:SendMessageW USER32.DLL:SetDlgItemTextW USER32.DLL:SetWindowLongW
    USER32.DLL:SetWindowPos USER32.DLL:SystemParametersInfoW GDI32.DLL:SelectObject
    KERNEL32.DLL:CreateDirectoryW KERNEL32.DLL:FreeConsole USER32.DLL:CreateWindowExW
    USER32.DLL:GetSystemMetrics USER32.DLL:LoadIconW USER32.DLL:MessageBeep USER32.DLL:PostMessageW
    OLE32.DLL:CoTaskMemFree OLE32.DLL:OleInitialize OLE32.DLL:OleUninitialize)
include(${CMAKE_CURRENT_LIST_DIR}/windows_file.cmake)
es_imported_functions("${dump}" functions)
foreach(f IN LISTS functions)
    if(NOT f MATCHES "^MSVCRT.DLL:" AND NOT f IN_LIST allowed_imports)
        string(APPEND problems "imports ${f}, not in the allowed set\n")
    endif()
endforeach()
list(LENGTH functions count)
if(count EQUAL 0)
    string(APPEND problems "no imports read\n")
endif()

# ---- Resources: the manifest (type 24) and the version block (type 16), id 1 each --------------
string(REGEX MATCH "The \\.rsrc Resource Directory section:.*" resources "${dump}")
foreach(type "0x000018;manifest" "0x000010;version resource")
    list(GET type 0 id)
    list(GET type 1 what)
    if(NOT resources MATCHES "Entry: ID: ${id}, Value: 0x8[0-9a-f]+\n[^\n]*Name Table[^\n]*\n[^\n]*Entry: ID: 0x000001,")
        string(APPEND problems "no ${what} (resource type ${id}, id 1) in a resource section\n")
    endif()
endforeach()
file(STRINGS ${PROGRAM} execution_level REGEX "requestedExecutionLevel")
file(STRINGS ${PROGRAM} trust REGEX "<trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v2\">")
if(NOT execution_level MATCHES "level=\"asInvoker\"" OR NOT trust)
    string(APPEND problems "the manifest asks for no asInvoker in the asm.v2 form: ${execution_level}\n")
endif()
es_has_file_version(${PROGRAM} ${VERSION} has_version)
if(NOT has_version)
    string(APPEND problems "no FileVersion ${VERSION} in the version resource\n")
endif()

if(problems)
    message(FATAL_ERROR "${PROGRAM}:\n${problems}")
endif()
message(STATUS "${PROGRAM}: PE32 i386 console program; ${count} imports, all on Windows XP; "
               "manifest asInvoker and version ${VERSION}")
