# Builds the release archive twice, as the release target does, into two folders of the test's
# own (the second under another time zone), and checks it: the same bytes both times; its
# checksum file passes sha256sum -c; it holds exactly the .gau, engine_setup.exe,
# engine_bench.exe, INSTALL.txt, REFERENCE.txt, sample_chart.svg and SHA256SUMS, each dated with
# the commit's date; INSTALL.txt is a pilot's guide and REFERENCE.txt holds the developer's
# reference; the .gau, engine_setup and the
# bench are the built ones, and both programs pass check_program_file.cmake (Windows XP's
# imports, the asInvoker manifest, the version); SHA256SUMS passes sha256sum -c after
# unpacking; the .gau's FileVersion is the version in the archive's name. Then the unpacked bench runs as a user runs it (through EMULATOR): twice in
# the unpacked folder, as INSTALL.txt has it, after which SHA256SUMS still passes (the bench
# overwrites no file of the archive) and it said where its chart went; with no arguments from
# another folder, it finds the .gau beside itself and gives the default four-engine start; with
# --gau it runs a copy kept elsewhere; a missing or wrong module is said in Windows' own words.
# The unpacked engine_setup.exe installs, checks and removes the .gau beside it on a fixture
# aircraft (check_setup_program.cmake).
#
# Takes release.cmake's variables (but STAGE_DIR and OUT_DIR), OBJDUMP (mingw's objdump) and
# WORK_DIR, a scratch folder.
cmake_policy(VERSION 3.25)

find_program(SHA256SUM NAMES sha256sum REQUIRED)
file(REMOVE_RECURSE ${WORK_DIR})

set(problems "")
# A function, not a macro: a macro would read the text again as CMake source, and a Windows
# path in it (a crash report under wine) would stop the script at its backslashes.
function(problem text)
    set(problems "${problems}${text}\n" PARENT_SCOPE)
endfunction()

function(build_archive out tz)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env TZ=${tz} ${CMAKE_COMMAND}
                -DPROJECT_VERSION=${PROJECT_VERSION} -DSOURCE_DIR=${SOURCE_DIR} -DGAU=${GAU}
                -DBENCH=${BENCH} -DSETUP=${SETUP} -DEMULATOR=${EMULATOR} -DZIP=${ZIP}
                -DSTAGE_DIR=${WORK_DIR}/${out}/stage -DOUT_DIR=${WORK_DIR}/${out}
                -P ${SOURCE_DIR}/cmake/release.cmake
        OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "building the archive failed:\n${output}")
    endif()
endfunction()

build_archive(first UTC)
build_archive(second Pacific/Kiritimati)

file(GLOB archives RELATIVE ${WORK_DIR}/first ${WORK_DIR}/first/*.zip)
list(LENGTH archives count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one archive, found: ${archives}")
endif()
if(NOT archives MATCHES "^engine_start-([0-9]+\\.[0-9]+\\.[0-9]+)\\.zip$")
    message(FATAL_ERROR "the archive's name ${archives} carries no version")
endif()
set(name_version ${CMAKE_MATCH_1})
set(archive ${WORK_DIR}/first/${archives})
if(NOT name_version STREQUAL PROJECT_VERSION)
    problem("the archive is named for ${name_version}, the project is ${PROJECT_VERSION}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${archive}
                        ${WORK_DIR}/second/${archives} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    problem("two builds of the archive differ")
endif()

# The checksum file beside the archive.
execute_process(COMMAND ${SHA256SUM} -c ${archives}.sha256 WORKING_DIRECTORY ${WORK_DIR}/first
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT out MATCHES "${archives}: OK")
    problem("sha256sum -c ${archives}.sha256 fails:\n${out}")
endif()

# What is inside: the seven files at the top, nothing else.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${archive} OUTPUT_VARIABLE listing
                RESULT_VARIABLE rc)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
list(SORT listing)
set(expected INSTALL.txt REFERENCE.txt SHA256SUMS engine_bench.exe engine_setup.exe
             engine_start.gau sample_chart.svg)
if(NOT rc EQUAL 0 OR NOT listing STREQUAL expected)
    problem("the archive holds [${listing}], not [${expected}]")
endif()

# Every entry carries the release's date, its commit's, as the zip format keeps it: the date and
# time of day without a zone (written in UTC), to the even second at or after it.
find_program(GIT NAMES git REQUIRED)
execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%ct OUTPUT_VARIABLE commit_date
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT commit_date MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no commit date for ${SOURCE_DIR}")
endif()
math(EXPR even_date "(${commit_date} + 1) / 2 * 2")
set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${even_date}) # string(TIMESTAMP) then formats this time
string(TIMESTAMP expected_date "%Y-%m-%d %H:%M:%S" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
# The local file headers, one after another from the start: signature, then the time at 10 and
# the date at 12 (little-endian 16-bit words), sizes and name lengths that lead to the next.
file(READ ${archive} bytes HEX)
string(LENGTH "${bytes}" hex_length)
function(word_at offset size out) # the little-endian number of `size` bytes at `offset`
    set(value 0)
    foreach(i RANGE 1 ${size})
        math(EXPR at "(${offset} + ${size} - ${i}) * 2")
        string(SUBSTRING "${bytes}" ${at} 2 byte)
        math(EXPR value "${value} * 256 + 0x${byte}")
    endforeach()
    set(${out} ${value} PARENT_SCOPE)
endfunction()
set(offset 0)
set(entries 0)
while(TRUE)
    math(EXPR at "${offset} * 2")
    if(at GREATER_EQUAL hex_length)
        break()
    endif()
    string(SUBSTRING "${bytes}" ${at} 8 signature)
    if(NOT signature STREQUAL "504b0304")
        break()
    endif()
    word_at(${offset}+10 2 dos_time)
    word_at(${offset}+12 2 dos_date)
    word_at(${offset}+18 4 packed)
    word_at(${offset}+26 2 name_length)
    word_at(${offset}+28 2 extra_length)
    math(EXPR year "(${dos_date} >> 9) + 1980")
    math(EXPR month "(${dos_date} >> 5) & 15")
    math(EXPR day "${dos_date} & 31")
    math(EXPR hour "${dos_time} >> 11")
    math(EXPR minute "(${dos_time} >> 5) & 63")
    math(EXPR second "(${dos_time} & 31) * 2")
    foreach(part month day hour minute second)
        if(${part} LESS 10)
            set(${part} "0${${part}}")
        endif()
    endforeach()
    set(entry_date "${year}-${month}-${day} ${hour}:${minute}:${second}")
    if(NOT entry_date STREQUAL expected_date)
        problem("entry ${entries} of the archive is dated ${entry_date}, not the commit's "
                "${expected_date}")
    endif()
    math(EXPR entries "${entries} + 1")
    math(EXPR offset "${offset} + 30 + ${name_length} + ${extra_length} + ${packed}")
endwhile()
list(LENGTH expected count)
if(NOT entries EQUAL count)
    problem("${entries} local file headers read in the archive, not ${count}")
endif()

set(unpacked ${WORK_DIR}/unpacked)
file(MAKE_DIRECTORY ${unpacked})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archive} WORKING_DIRECTORY ${unpacked}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${archive}\n${problems}")
endif()

foreach(pair "engine_start.gau;${GAU}" "engine_bench.exe;${BENCH}" "engine_setup.exe;${SETUP}")
    list(GET pair 0 inside)
    list(GET pair 1 built)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${unpacked}/${inside} ${built}
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        problem("the archive's ${inside} is not the built one")
    endif()
endforeach()

# sha256sum -c SHA256SUMS in the unpacked folder: every file of the archive vouched for.
function(check_sums when)
    execute_process(COMMAND ${SHA256SUM} -c SHA256SUMS WORKING_DIRECTORY ${unpacked}
                    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
    foreach(f INSTALL.txt REFERENCE.txt engine_bench.exe engine_setup.exe engine_start.gau
              sample_chart.svg)
        if(NOT out MATCHES "(^|\n)${f}: OK\n")
            problem("${when}: SHA256SUMS does not vouch for ${f}")
        endif()
    endforeach()
    if(NOT rc EQUAL 0)
        problem("${when}: sha256sum -c SHA256SUMS fails:\n${out}")
    endif()
    set(problems "${problems}" PARENT_SCOPE)
endfunction()
check_sums("unpacked")

foreach(f ${expected})
    if(NOT EXISTS ${unpacked}/${f})
        message(FATAL_ERROR "${f} missing from the archive\n${problems}")
    endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/windows_file.cmake)
es_has_file_version(${unpacked}/engine_start.gau ${name_version} has_version)
if(NOT has_version)
    problem("the .gau's FileVersion is not ${name_version}")
endif()

# The guide: a first-time reader is told to extract all files before anything else, finds what
# to do when Ctrl+E does nothing in its contents, and installing leads with the double click.
# The developer's reference (how a start goes, the keys and events, the offsets) is in
# REFERENCE.txt, not in the pilot's guide.
file(READ ${unpacked}/INSTALL.txt guide)
string(FIND "${guide}" "Extract All" extract_at)
string(FIND "${guide}" "\nContents" contents_at)
if(NOT guide MATCHES "engine_start ${name_version}"
   OR NOT guide MATCHES "gauge00=engine_start!engine_start"
   OR NOT guide MATCHES "engine_bench --gau"
   OR NOT guide MATCHES "\nContents\r?\n(  [^\r\n]*\r?\n)*  [^\r\n]*When Ctrl\\+E does nothing"
   OR NOT guide MATCHES "Installing\r?\n  Double-click engine_setup\\.exe"
   OR NOT guide MATCHES "\nFirst: extract all files\r?\n"
   OR extract_at LESS 0 OR NOT extract_at LESS contents_at)
    problem("INSTALL.txt names no version ${name_version}, no panel.cfg line or no bench, its "
            "contents lack \"When Ctrl+E does nothing\", its installing does not lead with "
            "the double click, or it does not say to extract all files before its contents")
endif()
file(READ ${unpacked}/REFERENCE.txt reference)
foreach(topic "How a start goes" "Keys and events" "What it writes and reads through FSUIPC")
    if(NOT reference MATCHES "\n[0-9]+\\. ${topic}\r?\n" OR guide MATCHES "\n[0-9]+\\. ${topic}")
        problem("\"${topic}\" is not a section of REFERENCE.txt alone")
    endif()
endforeach()
if(NOT reference MATCHES "engine_start ${name_version}" OR guide MATCHES "0x3B30"
   OR NOT reference MATCHES "0x3B30 \\(-0xC0\\)")
    problem("REFERENCE.txt names no version ${name_version} or lacks the offsets, or INSTALL.txt "
            "still holds them")
endif()
file(READ ${unpacked}/sample_chart.svg chart LIMIT 200)
if(NOT chart MATCHES "<svg")
    problem("sample_chart.svg is no SVG")
endif()

# The two programs as Windows sees them: imports of Windows XP alone (mingw's runtime and
# everything else linked in), the manifest that runs them as the invoker, and the version.
foreach(program engine_bench.exe engine_setup.exe)
    execute_process(COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${OBJDUMP} -DPROGRAM=${unpacked}/${program}
                            -DVERSION=${name_version}
                            -P ${CMAKE_CURRENT_LIST_DIR}/check_program_file.cmake
                    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        problem("${program}:\n${out}")
    endif()
endforeach()

function(run_bench folder out_var)
    file(MAKE_DIRECTORY ${folder})
    execute_process(COMMAND ${EMULATOR} ${unpacked}/engine_bench.exe --quiet ${ARGN}
                    WORKING_DIRECTORY ${folder}
                    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    set(${out_var} "exit ${rc}\n${out}${err}" PARENT_SCOPE)
endfunction()
set(full_start "^exit 0\n.*came to run in the order: 3, 4, 2, 1")

# Twice in the unpacked folder, as a user who follows INSTALL.txt runs it: the chart goes beside
# the archive's files, the bench says where in full, and every file of the archive is as it came.
foreach(time first second)
    run_bench(${unpacked} out)
    if(NOT out MATCHES "${full_start}" OR NOT out MATCHES "\nChart: ([A-Za-z]:|/)[^\n]*chart\\.svg\r?\n")
        problem("the ${time} run in the unpacked folder:\n${out}")
    endif()
endforeach()
check_sums("after two runs in the unpacked folder")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${unpacked}/chart.svg
                        ${unpacked}/sample_chart.svg RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    problem("the run's chart.svg in the unpacked folder is not the sample's start")
endif()

# The unpacked bench, run from another folder: with no arguments it loads the .gau beside
# itself, not a file of that name in the working folder, and gives the default start, whose
# chart is the archive's sample.
file(MAKE_DIRECTORY ${WORK_DIR}/run)
file(WRITE ${WORK_DIR}/run/engine_start.gau "not a module")
run_bench(${WORK_DIR}/run out)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/run/chart.svg
                        ${unpacked}/sample_chart.svg RESULT_VARIABLE rc)
if(NOT out MATCHES "${full_start}" OR NOT rc EQUAL 0)
    problem("the unpacked bench's default run (its chart is the archive's: ${rc}):\n${out}")
endif()

# A module that is no module: said in Windows' own words, not by an error number.
run_bench(${WORK_DIR}/run out --gau engine_start.gau)
if(NOT out MATCHES "^exit 1\n.*cannot load [^\n]*engine_start.gau: [^\n]*[A-Za-z]"
   OR out MATCHES "error [0-9]")
    problem("the unpacked bench on a text file as its module:\n${out}")
endif()

# --gau: a copy in another folder (as in an aircraft's panel folder), with none beside the
# bench any more; without --gau the bench then finds no module.
file(MAKE_DIRECTORY ${WORK_DIR}/panel)
file(RENAME ${unpacked}/engine_start.gau ${WORK_DIR}/panel/engine_start.gau)
run_bench(${WORK_DIR}/run out --gau ../panel/engine_start.gau)
if(NOT out MATCHES "${full_start}")
    problem("the unpacked bench with --gau ../panel/engine_start.gau:\n${out}")
endif()
run_bench(${WORK_DIR}/run out)
if(NOT out MATCHES "^exit 1\n.*cannot load [^\n]*engine_start.gau: [^\n]*[A-Za-z]"
   OR out MATCHES "error [0-9]")
    problem("the unpacked bench ran with no .gau beside it:\n${out}")
endif()

# The unpacked engine_setup.exe, with the .gau beside it, on a fixture aircraft.
file(COPY_FILE ${WORK_DIR}/panel/engine_start.gau ${unpacked}/engine_start.gau)
execute_process(COMMAND ${CMAKE_COMMAND} -DPROGRAM=${unpacked}/engine_setup.exe
                        -DEMULATOR=${EMULATOR} -DWORK_DIR=${WORK_DIR}/setup
                        -P ${CMAKE_CURRENT_LIST_DIR}/check_setup_program.cmake
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    problem("the unpacked engine_setup.exe:\n${out}")
endif()

if(problems)
    message(FATAL_ERROR "${problems}")
endif()
message(STATUS "${archives}: the seven files dated with the commit, checksums pass, version "
               "${name_version}; the unpacked bench runs the .gau beside it and one given by "
               "--gau; the unpacked engine_setup installs, checks and removes it")
