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
