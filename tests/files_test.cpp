// The file seam of files/ on the disk, in both builds (the win32 one under wine on Windows' wide
// calls): a file's links and a folder reached through one, and the program's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>
#include "files/file_io.h"
#include "files/folders.h"
#include "files/program.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;

using test_files::write_all;

// A folder of the test's own, empty.
fs::path fresh_folder(const std::string& name) {
    const fs::path dir = fs::path(::testing::TempDir()) / fs::u8path(name);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
    }
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// ---- Links -----------------------------------------------------------------------------------

// A plain file has one name; a hard link gives both names two; a symbolic link is a link to a
// file of one name; nothing there has none. A folder reached through a symbolic link is one.
TEST(Links, AFilesLinksAndAFolderReachedThroughOne) {
    const fs::path dir = fresh_folder("files_links");
    write_all(dir / "plain.cfg", "plain");
    write_all(dir / "shared.cfg", "shared");
    fs::create_directory(dir / "panel");
    std::error_code ec;
    fs::create_hard_link(dir / "shared.cfg", dir / "other.cfg", ec);
    EXPECT_FALSE(ec) << "hard link: " << ec.message();
    struct Case {
        const char* name;
        bool link;
        unsigned hard_links;
    };
    std::vector<Case> cases = {
        {"plain.cfg", false, 1},   {"shared.cfg", false, 2}, {"other.cfg", false, 2},
        {"missing.cfg", false, 0}, {"panel", false, 1},
    };
    // A symbolic link, where the system lets this user make one (Windows asks for a privilege,
    // wine for a version that has them).
    std::error_code file_ec, folder_ec;
    fs::create_symlink(dir / "plain.cfg", dir / "link.cfg", file_ec);
    fs::create_directory_symlink(dir / "panel", dir / "panel.link", folder_ec);
    if (!file_ec) {
        cases.push_back({"link.cfg", true, 1});
    } else {
        std::printf("no symbolic link made here (%s): that row is left out\n",
                    file_ec.message().c_str());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileLinks links = file_links(dir / c.name);
        EXPECT_EQ(links.link, c.link);
        if (std::string(c.name) != "panel") { // a folder's count of names differs by system
            EXPECT_EQ(links.hard_links, c.hard_links);
        }
    }
    EXPECT_FALSE(folder_is_link(dir / "panel"));
    EXPECT_FALSE(folder_is_link(dir / "missing"));
    EXPECT_FALSE(folder_is_link(dir / "plain.cfg"));
    if (!file_ec) {
        EXPECT_FALSE(folder_is_link(dir / "link.cfg")); // a link, to a file
    }
    if (!folder_ec) {
        EXPECT_TRUE(folder_is_link(dir / "panel.link"));
        EXPECT_EQ(file_kind(dir / "panel.link"), FileKind::folder);
    } else {
        std::printf("no folder link made here (%s): that row is left out\n",
                    folder_ec.message().c_str());
    }
}

// ---- The program's own -----------------------------------------------------------------------

// The command line starts with the program's own name, whatever the build takes it from.
TEST(Program, ArgumentsStartWithTheProgramsOwnName) {
    char name[] = "test_files";
    char* argv[] = {name, nullptr};
    const std::vector<std::string> arguments = program_arguments(1, argv);
    ASSERT_FALSE(arguments.empty());
    EXPECT_NE(arguments[0].find("test_files"), std::string::npos) << arguments[0];
    EXPECT_EQ(file_kind(program_path()), FileKind::file);
    EXPECT_EQ(beside_program("x.txt").parent_path(), program_path().parent_path());
}

} // namespace
