# Builds the release archive twice, as the release target does, into two folders of the test's
# own (the second under another time zone), and checks it: the same bytes both times; its
# checksum file passes sha256sum -c; it holds exactly the .gau, INSTALL.txt, chart.svg and
# SHA256SUMS; the .gau is the built one; SHA256SUMS passes sha256sum -c after unpacking; the
# version resource's FileVersion is the version in the archive's name.
#
# Takes release.cmake's variables (but STAGE_DIR and OUT_DIR) and WORK_DIR, a scratch folder.
cmake_policy(VERSION 3.25)

find_program(SHA256SUM NAMES sha256sum REQUIRED)
file(REMOVE_RECURSE ${WORK_DIR})

set(problems "")
macro(problem text)
    string(APPEND problems "${text}\n")
endmacro()

function(build_archive out tz)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env TZ=${tz} ${CMAKE_COMMAND}
                -DPROJECT_VERSION=${PROJECT_VERSION} -DSOURCE_DIR=${SOURCE_DIR} -DGAU=${GAU}
                -DBENCH=${BENCH} -DEMULATOR=${EMULATOR} -DZIP=${ZIP}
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

# What is inside: the four files at the top, nothing else.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${archive} OUTPUT_VARIABLE listing
                RESULT_VARIABLE rc)
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
list(SORT listing)
set(expected INSTALL.txt SHA256SUMS chart.svg engine_start.gau)
if(NOT rc EQUAL 0 OR NOT listing STREQUAL expected)
    problem("the archive holds [${listing}], not [${expected}]")
endif()

set(unpacked ${WORK_DIR}/unpacked)
file(MAKE_DIRECTORY ${unpacked})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archive} WORKING_DIRECTORY ${unpacked}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot unpack ${archive}\n${problems}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${unpacked}/engine_start.gau ${GAU}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    problem("the archive's engine_start.gau is not the built one")
endif()

execute_process(COMMAND ${SHA256SUM} -c SHA256SUMS WORKING_DIRECTORY ${unpacked}
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
foreach(f INSTALL.txt chart.svg engine_start.gau)
    if(NOT out MATCHES "(^|\n)${f}: OK\n")
        problem("SHA256SUMS does not vouch for ${f}")
    endif()
endforeach()
if(NOT rc EQUAL 0)
    problem("sha256sum -c SHA256SUMS fails:\n${out}")
endif()

foreach(f ${expected})
    if(NOT EXISTS ${unpacked}/${f})
        message(FATAL_ERROR "${f} missing from the archive\n${problems}")
    endif()
endforeach()

# The version resource's FileVersion string, in UTF-16LE: key, terminator, padding to four
# bytes, value, terminator.
function(utf16_hex text out)
    string(HEX "${text}" hex)
    string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
    set(${out} ${hex} PARENT_SCOPE)
endfunction()
file(READ ${unpacked}/engine_start.gau gau HEX)
utf16_hex("FileVersion" key)
utf16_hex("${name_version}" value)
if(NOT gau MATCHES "${key}0000(0000)?${value}0000")
    problem("the .gau's FileVersion is not ${name_version}")
endif()

file(READ ${unpacked}/INSTALL.txt guide)
if(NOT guide MATCHES "engine_start ${name_version}"
   OR NOT guide MATCHES "gauge00=engine_start!engine_start")
    problem("INSTALL.txt names no version ${name_version} or no panel.cfg line")
endif()
file(READ ${unpacked}/chart.svg chart LIMIT 200)
if(NOT chart MATCHES "<svg")
    problem("chart.svg is no SVG")
endif()

if(problems)
    message(FATAL_ERROR "${problems}")
endif()
message(STATUS "${archives}: the four files, checksums pass, version ${name_version}")
