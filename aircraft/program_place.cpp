/*
 * Judges whether the program seems started from inside a zip. this_program pairs the executable's
 * folder with the temporary folder. started_inside_zip requires the module to be absent, and then
 * the folder to be under the temporary folder or to have a part ending in .zip.
 */
#include "aircraft/program_place.h"

#include "files/program.h"
#include "aircraft/command_reads.h"
#include "aircraft/names.h"

namespace {

// Whether `path` is `folder` or below it, in any case.
bool under(const FilePath& path, const FilePath& folder) {
    // Both paths are normalized and given a trailing separator, so a folder such as Temp1 does not
    // count as inside Temp. The test is a case-insensitive prefix comparison; an empty folder
    // never contains anything.
    const std::string inside = shown((folder / "").lexically_normal()),
                      whole = shown((path / "").lexically_normal());
    return !folder.empty() && whole.size() >= inside.size() &&
           same_name(whole.substr(0, inside.size()), inside);
}

bool looks_like_zip(const FilePath& folder) {
    for (const FilePath& part : folder) {
        const std::string name = part.u8string();
        // A part needs more than the four characters of ".zip", so a part named only ".zip" does
        // not count.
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
    const bool module_there = gau.empty()
                                  ? !find_child(program.folder, module_name, FileKind::file).empty()
                                  : file_kind(path_from_utf8(gau)) == FileKind::file;
    return !module_there && (under(program.folder, program.temp) || looks_like_zip(program.folder));
}
