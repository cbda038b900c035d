# Writes the release archive engine_start-<version>.zip and, beside it, its checksum file
# engine_start-<version>.zip.sha256. The archive holds the .gau, engine_setup.exe (which installs
# it in an aircraft), the bench (engine_bench.exe), INSTALL.txt, the sample chart of a default
# bench start (sample_chart.svg, drawn by running that bench beside that .gau on the default
# aircraft), REFERENCE.txt and SHA256SUMS. The sample has a name of its own: the bench run in the
# unpacked folder writes its chart.svg beside it, and never over a file that the archive brought.
# The same inputs give the same bytes: every file dated with the release's date (the commit's,
# or SOURCE_DATE_EPOCH for a source tree without its history), fixed modes, a fixed order, no
# extra attributes.
#
# cmake -DPROJECT_VERSION=<x.y.z> -DSOURCE_DIR=<source> -DGAU=<engine_start.gau>
#       -DBENCH=<engine_bench> -DSETUP=<engine_setup.exe> [-DEMULATOR=<runner>] -DZIP=<zip>
#       -DSTAGE_DIR=<scratch folder> -DOUT_DIR=<folder for the archive> -P release.cmake
cmake_policy(VERSION 3.25)

foreach(var PROJECT_VERSION SOURCE_DIR GAU BENCH SETUP STAGE_DIR OUT_DIR)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "release: ${var} not given")
    endif()
endforeach()
if(NOT ZIP)
    message(FATAL_ERROR "release: no zip program (scripts/setup.sh installs it)")
endif()

# The bench runs in the scratch folder: every path made absolute first.
foreach(var SOURCE_DIR GAU BENCH SETUP STAGE_DIR OUT_DIR)
    file(REAL_PATH ${${var}} ${var})
endforeach()

set(name engine_start-${PROJECT_VERSION})
set(stage ${STAGE_DIR}/${name})
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage} ${OUT_DIR})

file(COPY_FILE ${GAU} ${stage}/engine_start.gau)
file(COPY_FILE ${BENCH} ${stage}/engine_bench.exe)
file(COPY_FILE ${SETUP} ${stage}/engine_setup.exe)
# The guide and the reference are for Windows users: CR LF.
foreach(text INSTALL REFERENCE)
    configure_file(${SOURCE_DIR}/resources/${text}.txt.in ${stage}/${text}.txt @ONLY
                   NEWLINE_STYLE CRLF)
endforeach()

# The sample chart: the bench's default four-engine start (the key event 0x102B0, nothing typed), run as
# a user runs it from the unpacked archive.
execute_process(COMMAND ${EMULATOR} ${stage}/engine_bench.exe --quiet --chart sample_chart.svg
                WORKING_DIRECTORY ${stage}
                OUTPUT_VARIABLE bench_out ERROR_VARIABLE bench_err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS ${stage}/sample_chart.svg)
    message(FATAL_ERROR "release: the bench drew no chart (exit ${rc})\n${bench_out}${bench_err}")
endif()
if(NOT bench_out MATCHES "came to run in the order: 3, 4, 2, 1")
    message(FATAL_ERROR "release: the default bench start did not end as it should\n${bench_out}")
endif()

# Checksums of the files inside, in sha256sum's format ("<hex>  <name>"), sorted by name.
set(inside INSTALL.txt REFERENCE.txt engine_bench.exe engine_setup.exe engine_start.gau
           sample_chart.svg)
set(sums "")
foreach(f ${inside})
    file(SHA256 ${stage}/${f} hash)
    string(APPEND sums "${hash}  ${f}\n")
endforeach()
file(WRITE ${stage}/SHA256SUMS "${sums}")
list(APPEND inside SHA256SUMS)
list(SORT inside)

# The release's date: the commit's, the same for every build of it. A source tree without its
# history takes SOURCE_DATE_EPOCH.
find_program(GIT NAMES git)
set(date "")
if(GIT)
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                    RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        set(date "")
    endif()
endif()
if(NOT date MATCHES "^[0-9]+$")
    set(date "$ENV{SOURCE_DATE_EPOCH}")
endif()
if(NOT date MATCHES "^[0-9]+$")
    message(FATAL_ERROR "release: no date for the archive's files: ${SOURCE_DIR} is no git "
                        "checkout and SOURCE_DATE_EPOCH is not set")
endif()

# Same bytes from every build: the release's date on every file (read in UTC, as the zip format
# keeps a date without its zone), read and write for everyone to read, no uid/gid or extended
# times (-X), no folders.
list(TRANSFORM inside PREPEND ${stage}/ OUTPUT_VARIABLE paths)
file(CHMOD ${paths} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(ENV{TZ} UTC)
execute_process(COMMAND touch -d @${date} ${paths} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "release: cannot set the file times")
endif()

set(archive ${OUT_DIR}/${name}.zip)
file(REMOVE ${archive} ${archive}.sha256)
execute_process(COMMAND ${ZIP} -q -X -D -9 ${archive} ${inside}
                WORKING_DIRECTORY ${stage} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "release: zip failed (exit ${rc})")
endif()
file(SHA256 ${archive} hash)
file(WRITE ${archive}.sha256 "${hash}  ${name}.zip\n")
message(STATUS "release: ${archive}")
message(STATUS "release: ${archive}.sha256")
