# engine_setup as a user runs it, on a fixture aircraft (a panel.cfg with CR LF and comments in a
# folder whose name is not ASCII, named in another case than on the disk): install, check and
# remove each do their part, and install then remove gives back panel.cfg byte for byte. With no
# arguments and no console of its own it prints its usage (exit 2). Given OBJDUMP, the program
# (a Windows one) must also import only from Windows' own DLLs, and from them only functions
# that Windows XP SP3 has.
#
# cmake -DPROGRAM=<engine_setup> [-DEMULATOR=<runner>] [-DGAU=<engine_start.gau to install>]
#       [-DOBJDUMP=<objdump>] -DWORK_DIR=<scratch folder> -P check_setup_program.cmake
cmake_policy(VERSION 3.25)

set(problems "")
# A function, not a macro: a macro would read the text again as CMake source, and a Windows
# path in it (a crash report under wine) would stop the script at its backslashes.
function(problem text)
    set(problems "${problems}${text}\n" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(aircraft "${WORK_DIR}/Sim/SimObjects/Airplanes/Plané α")
file(MAKE_DIRECTORY ${WORK_DIR}/Sim/Modules "${aircraft}/Panel")
file(WRITE ${WORK_DIR}/Sim/Modules/FSUIPC4.dll "MZ")
file(WRITE "${aircraft}/aircraft.cfg" "[fltsim.0]\r\ntitle=Plane\r\npanel=\r\n")
set(panel "// my panel\r\n[Window Titles]\r\nWindow00=Main\r\n\r\n[Window00]\r\nfile = main.bmp\r\n")
string(APPEND panel "gauge00=a!b, 1,2 // clock\r\n\r\n[VCockpit01]\r\ngauge00=c!d\r\n")
file(WRITE "${aircraft}/Panel/PANEL.CFG" "${panel}")
file(SHA256 "${aircraft}/Panel/PANEL.CFG" original)

set(gau_args)
if(GAU)
    set(gau_args --gau ${GAU})
endif()
function(run_setup out_var)
    execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    set(${out_var} "exit ${rc}\n${out}${err}" PARENT_SCOPE)
endfunction()

run_setup(out install "${aircraft}/panel/panel.cfg" ${gau_args})
if(NOT out MATCHES "^exit 0\n.*added line 8 to \\[Window00\\].*gauge01=engine_start!engine_start")
    problem("install:\n${out}")
endif()
# (Compared by checksum: file(READ) gives no CR back.)
string(REPLACE "clock\r\n" "clock\r\ngauge01=engine_start!engine_start, 0,0,10,10\r\n" expected
       "${panel}")
file(WRITE ${WORK_DIR}/expected.cfg "${expected}")
file(SHA256 ${WORK_DIR}/expected.cfg expected)
file(SHA256 "${aircraft}/Panel/PANEL.CFG" installed)
if(NOT installed STREQUAL expected OR NOT EXISTS "${aircraft}/Panel/engine_start.gau")
    file(READ "${aircraft}/Panel/PANEL.CFG" installed)
    problem("install left panel.cfg as:\n${installed}")
endif()
run_setup(out check "${aircraft}" ${gau_args})
if(NOT out MATCHES "^exit 0\n.*the simulator reads it.*version [^,\n]+, the one shipped.*FSUIPC4.dll.*verdict: ready")
    problem("check:\n${out}")
endif()
run_setup(out remove "${aircraft}")
file(SHA256 "${aircraft}/Panel/PANEL.CFG" after)
if(NOT out MATCHES "^exit 0\n.*removed line 8.*deleted" OR NOT after STREQUAL original
   OR EXISTS "${aircraft}/Panel/engine_start.gau")
    problem("remove (panel.cfg as before: ${after} ${original}):\n${out}")
endif()
run_setup(out)
if(NOT out MATCHES "^exit 2\n.*usage: engine_setup COMMAND PLACE")
    problem("with no arguments:\n${out}")
endif()

if(OBJDUMP)
    # What the program imports, as DLL:function; all of it on Windows XP SP3.
    set(allowed_imports
        KERNEL32.DLL:CloseHandle KERNEL32.DLL:CreateDirectoryW KERNEL32.DLL:CreateFileW
        KERNEL32.DLL:CreateSemaphoreW
        KERNEL32.DLL:DeleteCriticalSection KERNEL32.DLL:DeleteFileW
        KERNEL32.DLL:EnterCriticalSection KERNEL32.DLL:FindClose KERNEL32.DLL:FindFirstFileW
        KERNEL32.DLL:FindNextFileW KERNEL32.DLL:FlushFileBuffers KERNEL32.DLL:FormatMessageA
        KERNEL32.DLL:FormatMessageW KERNEL32.DLL:FreeLibrary KERNEL32.DLL:GetConsoleMode
        KERNEL32.DLL:GetConsoleProcessList KERNEL32.DLL:GetConsoleWindow
        KERNEL32.DLL:GetCurrentThreadId KERNEL32.DLL:GetFileAttributesW
        KERNEL32.DLL:GetFullPathNameW KERNEL32.DLL:GetLastError KERNEL32.DLL:GetModuleFileNameW
        KERNEL32.DLL:GetModuleHandleA KERNEL32.DLL:GetModuleHandleW KERNEL32.DLL:GetProcAddress
        KERNEL32.DLL:GetStartupInfoW KERNEL32.DLL:GetStdHandle
        KERNEL32.DLL:InitializeCriticalSection KERNEL32.DLL:IsDBCSLeadByteEx
        KERNEL32.DLL:LeaveCriticalSection KERNEL32.DLL:LoadLibraryA KERNEL32.DLL:LoadLibraryW
        KERNEL32.DLL:LocalFree KERNEL32.DLL:MoveFileExW KERNEL32.DLL:MultiByteToWideChar
        KERNEL32.DLL:ReadFile KERNEL32.DLL:ReleaseSemaphore KERNEL32.DLL:SetLastError
        KERNEL32.DLL:SetUnhandledExceptionFilter KERNEL32.DLL:Sleep KERNEL32.DLL:TlsAlloc
        KERNEL32.DLL:TlsFree KERNEL32.DLL:TlsGetValue KERNEL32.DLL:TlsSetValue
        KERNEL32.DLL:VirtualProtect KERNEL32.DLL:VirtualQuery KERNEL32.DLL:WaitForSingleObject
        KERNEL32.DLL:WideCharToMultiByte KERNEL32.DLL:WriteConsoleW KERNEL32.DLL:WriteFile
        SHELL32.DLL:SHBrowseForFolderW SHELL32.DLL:SHGetPathFromIDListW SHELL32.DLL:ShellExecuteW
        USER32.DLL:MessageBoxW
        USER32.DLL:AdjustWindowRectEx USER32.DLL:DialogBoxIndirectParamW USER32.DLL:DrawTextW
        USER32.DLL:EndDialog USER32.DLL:GetDC USER32.DLL:GetDlgItem USER32.DLL:GetWindowLongW
        USER32.DLL:MapDialogRect USER32.DLL:ReleaseDC USER32.DLL:SendDlgItemMessageW
        USER32.DLL:SendMessageW USER32.DLL:SetDlgItemTextW USER32.DLL:SetFocus
        USER32.DLL:SetForegroundWindow USER32.DLL:SetWindowLongW USER32.DLL:SetWindowPos
        USER32.DLL:SystemParametersInfoW USER32.DLL:CallWindowProcW USER32.DLL:FindWindowExW
        USER32.DLL:GetWindowTextW GDI32.DLL:SelectObject
        OLE32.DLL:CoTaskMemFree OLE32.DLL:OleInitialize OLE32.DLL:OleUninitialize)
    # mingw's C runtime links against msvcrt.dll, which every Windows since 2000 carries whole.
    execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
    string(REGEX MATCH "The Import Tables.*" import_part "${dump}")
    string(REGEX REPLACE "The Export Tables.*" "" import_part "${import_part}")
    string(REPLACE "\n" ";" import_lines "${import_part}")
    set(dll "")
    set(count 0)
    foreach(line IN LISTS import_lines)
        if(line MATCHES "DLL Name: ([^ \t]+)")
            string(TOUPPER "${CMAKE_MATCH_1}" dll)
        elseif(line MATCHES "^\t[0-9a-fA-F]+\t +[0-9]+ +([A-Za-z_][A-Za-z0-9_]*)$")
            math(EXPR count "${count} + 1")
            if(NOT dll STREQUAL "MSVCRT.DLL" AND NOT "${dll}:${CMAKE_MATCH_1}" IN_LIST allowed_imports)
                problem("imports ${dll}:${CMAKE_MATCH_1}, not in the allowed set")
            endif()
        endif()
    endforeach()
    if(NOT rc EQUAL 0 OR count EQUAL 0)
        problem("no imports read from ${PROGRAM}")
    endif()
endif()

if(problems)
    message(FATAL_ERROR "${problems}")
endif()
message(STATUS "${PROGRAM}: install, check and remove on a fixture aircraft; panel.cfg as before")
