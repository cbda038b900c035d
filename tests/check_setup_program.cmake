# engine_setup as a user runs it, on a fixture aircraft (a panel.cfg with CR LF and comments in a
# folder whose name is not ASCII, named in another case than on the disk): install, check and
# remove each do their part, and install then remove gives back panel.cfg byte for byte. With no
# arguments and no console of its own it prints its usage (exit 2). (What the Windows program
# imports and carries: check_program_file.cmake.)
#
# cmake -DPROGRAM=<engine_setup> [-DEMULATOR=<runner>] [-DGAU=<engine_start.gau to install>]
#       -DWORK_DIR=<scratch folder> -P check_setup_program.cmake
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

if(problems)
    message(FATAL_ERROR "${problems}")
endif()
message(STATUS "${PROGRAM}: install, check and remove on a fixture aircraft; panel.cfg as before")
