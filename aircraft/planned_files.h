// The files as a planned change would leave them: what install and remove mean to write or
// delete, laid over the disk, so that the model judges a plan with the same reads that judge the
// disk. A path the plan does not name reads as it is on the disk.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "aircraft/folder_names.h"

struct PlannedFile {
    FilePath path;     // matched in any case
    bool exists;       // false: the plan deletes it
    std::string bytes; // when it exists: all of it
};
using PlannedFiles = std::vector<PlannedFile>;

// The plan's file at `path`, matched in any case; nullptr when the plan leaves it as it is.
const PlannedFile* planned_at(const PlannedFiles& planned, const FilePath& path);

// find_child of the folder as the plan leaves it: a file the plan writes is found (named as the
// plan names it when the disk has none), one it deletes is not.
FilePath find_planned(const PlannedFiles& planned, const FilePath& folder, std::string_view name,
                      FileKind kind);

// read_file of the file as the plan leaves it.
ReadResult read_planned(const PlannedFiles& planned, const FilePath& path, std::size_t limit,
                        std::string* bytes, std::string* error);
