/*
 * Finds the folder the program runs from and the temporary folder, and judges whether the program
 * seems started from inside a zip archive: the module is not beside it (or not at the path given),
 * and its folder lies under the temporary folder or has a part ending in .zip.
 */
#include "setup/faces/program_place.h"

#include <cstdlib>

#include "files/program.h"
#include "setup/reading/command_reads.h"
#include "setup/reading/names.h"

namespace {

// The folder the environment names for temporary files: %TEMP% on Windows, $TMPDIR (else /tmp)
// natively.
FilePath temp_folder() {
#ifdef _WIN32
    const wchar_t* temp = _wgetenv(L"TEMP");
    return temp != nullptr && temp[0] != L'\0' ? FilePath(temp) : FilePath();
#else
    const char* temp = std::getenv("TMPDIR");
    // TMPDIR is used only when it is an absolute path; otherwise /tmp.
    return FilePath(temp != nullptr && temp[0] == '/' ? temp : "/tmp");
#endif
}

// Whether `path` is `folder` or below it, in any case.
bool under(const FilePath& path, const FilePath& folder) {
    // Both paths get a trailing separator, so C:\Temp2 is not taken as lying under C:\Temp.
    const std::string inside = shown((folder / "").lexically_normal()),
                      whole = shown((path / "").lexically_normal());
    return !folder.empty() && whole.size() >= inside.size() &&
           same_name(whole.substr(0, inside.size()), inside);
}

bool looks_like_zip(const FilePath& folder) {
    for (const FilePath& part : folder) {
        const std::string name = part.u8string();
        // More than four characters, so a part named just ".zip" does not count.
        if (name.size() > 4 && same_name(name.substr(name.size() - 4), ".zip")) {
            return true;
        }
    }
    return false;
}

} // namespace

ProgramPlace this_program() {
    return {program_path().parent_path(), temp_folder()};
}

bool started_inside_zip(const ProgramPlace& program, const std::string& gau) {
    // A given gau path must name a file; without one, module_name is looked for beside the program
    // in any case.
    const bool module_there = gau.empty()
                                  ? !find_child(program.folder, module_name, FileKind::file).empty()
                                  : file_kind(path_from_utf8(gau)) == FileKind::file;
    return !module_there && (under(program.folder, program.temp) || looks_like_zip(program.folder));
}
