/*
 * Joins a UTF-8 name onto the folder of the running program's file.
 */
#include "files/program.h"

FilePath beside_program(std::string_view name) {
    return program_path().parent_path() / path_from_utf8(name);
}
