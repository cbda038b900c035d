# What a Windows file tells the release checks: the functions it imports (from objdump -p) and
# the FileVersion of its version resource (from its bytes).

# es_imported_functions(<objdump -p output> <out_var>): every imported function as DLL:name, the
# DLL's name in capitals.
function(es_imported_functions dump out_var)
    string(REGEX MATCH "The Import Tables.*" import_part "${dump}")
    string(REGEX REPLACE "The Export Tables.*" "" import_part "${import_part}")
    string(REPLACE "\n" ";" import_lines "${import_part}")
    set(dll "")
    set(functions "")
    foreach(line IN LISTS import_lines)
        if(line MATCHES "DLL Name: ([^ \t]+)")
            string(TOUPPER "${CMAKE_MATCH_1}" dll)
        elseif(line MATCHES "^\t[0-9a-fA-F]+\t +[0-9]+ +([A-Za-z_][A-Za-z0-9_]*)$")
            list(APPEND functions "${dll}:${CMAKE_MATCH_1}")
        endif()
    endforeach()
    set(${out_var} "${functions}" PARENT_SCOPE)
endfunction()

# es_has_file_version(<file> <version> <out_var>): whether the version resource of a Windows file
# holds the FileVersion string <version>. The string is in UTF-16LE: key, terminator, padding to
# four bytes, value, terminator.
function(es_has_file_version file version out_var)
    foreach(text FileVersion ${version})
        string(HEX "${text}" hex)
        string(REGEX REPLACE "(..)" "\\100" hex "${hex}")
        list(APPEND utf16 ${hex})
    endforeach()
    list(GET utf16 0 key)
    list(GET utf16 1 value)
    file(READ ${file} bytes HEX)
    if(bytes MATCHES "${key}0000(0000)?${value}0000")
        set(${out_var} TRUE PARENT_SCOPE)
    else()
        set(${out_var} FALSE PARENT_SCOPE)
    endif()
endfunction()
