# es_program_resources(<target> <description>): the application manifest (run as the invoker)
# and the version block of a program shipped beside the gauge, from resources/program.rc.in,
# built into <target> by the mingw resource compiler.
function(es_program_resources target description)
    set(ES_PROGRAM ${target})
    set(ES_PROGRAM_DESCRIPTION "${description}")
    set(ES_PROGRAM_MANIFEST ${CMAKE_BINARY_DIR}/resources/${target}.manifest)
    configure_file(${CMAKE_SOURCE_DIR}/resources/program.manifest.in ${ES_PROGRAM_MANIFEST} @ONLY)
    configure_file(${CMAKE_SOURCE_DIR}/resources/program.rc.in
                   ${CMAKE_BINARY_DIR}/resources/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/resources/${target}.rc)
    # The resource compiler reads the manifest: a change to it builds the program again.
    set_source_files_properties(${CMAKE_BINARY_DIR}/resources/${target}.rc PROPERTIES
                                OBJECT_DEPENDS ${ES_PROGRAM_MANIFEST})
endfunction()
