// The file seam of files/ on the disk, in both builds (the win32 one under wine on Windows' wide
// calls): a file written whole keeps what the user set on it and never takes a user's file for
// its temporary one, whatever step fails; a file's links and a folder reached through one; and
// in the win32 build the text between UTF-8 and UTF-16 that every wide call is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>
#ifdef _WIN32
#include <windows.h>

#include "files/wide_text.h"
#else
#include <sys/stat.h>
#endif

#include "files/file_io.h"
#include "files/file_trouble.h"
#include "files/folders.h"
#include "files/program.h"
#include "tests/setup_files.h"
#include "tests/test_files.h"

namespace {

namespace fs = std::filesystem;

using test_files::fresh_folder;
using test_files::read_all;
using test_files::write_all;

// The names in a folder with their bytes, sorted: "name=bytes".
std::vector<std::string> contents(const fs::path& dir) {
    std::vector<std::string> all;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        all.push_back(e.path().filename().u8string() + "=" + read_all(e.path()));
    }
    std::sort(all.begin(), all.end());
    return all;
}

// ---- The temporary name ----------------------------------------------------------------------

// A user's files named as the temporary file would be are never opened, written over or deleted,
// whether the write succeeds or fails at any of its steps: the write takes the first free name.
TEST(WriteWhole, AUsersFileOfTheTemporaryNameIsNeverTaken) {
    const fs::path dir = fresh_folder("files_temporary_name");
    const fs::path target = dir / "panel.cfg";
    write_all(target, "old");
    write_all(dir / "panel.cfg.engine_start.tmp", "a user's notes");
    write_all(dir / "panel.cfg.engine_start.1.tmp", "more of them");
    const std::vector<std::string> before = contents(dir);

    file_faults = {0, 0};
    const WriteOutcome clean = write_whole(target, "new");
    const int steps = file_faults.steps;
    EXPECT_EQ(clean.failed, WriteStep::none);
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(contents(dir), (std::vector<std::string>{"panel.cfg.engine_start.1.tmp=more of them",
                                                       "panel.cfg.engine_start.tmp=a user's notes",
                                                       "panel.cfg=new"}));
    for (int step = 1; step <= steps; ++step) {
        SCOPED_TRACE("failing step " + std::to_string(step));
        write_all(target, "old");
        file_faults = {step, 0};
        EXPECT_EQ(static_cast<int>(write_whole(target, "new").failed), step);
        file_faults = {0, 0};
        EXPECT_EQ(contents(dir), before);
    }

    // Asked for a new one, the names taken are passed over; the file made is empty and new.
    FilePath temp;
    std::FILE* file = create_temporary(target, &temp);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(temp, temporary_path(target, 2));
    EXPECT_EQ(temp.filename().u8string(), "panel.cfg.engine_start.2.tmp");
    EXPECT_EQ(read_all(temp), "");
    EXPECT_TRUE(remove_file(temp));

    // A folder that takes no new file: nothing made, nothing there touched.
    EXPECT_EQ(create_temporary(dir / "no-such-folder" / "x.csv", &temp), nullptr);
    EXPECT_TRUE(temp.empty());
    EXPECT_EQ(contents(dir), before);
}

// ---- What the user set on a file -------------------------------------------------------------

#ifndef _WIN32
mode_t mode_of(const fs::path& path) {
    struct stat st = {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A file written over keeps its mode; one no one could write becomes one its owner can.
TEST(WriteWhole, AReplacedFileKeepsItsMode) {
    const fs::path dir = fresh_folder("files_mode");
    struct Case {
        mode_t before;
        mode_t after;
    };
    const Case cases[] = {
        {0644, 0644}, {0600, 0600}, {0755, 0755}, {0640, 0640}, {0444, 0644}, {0400, 0600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.before));
        const fs::path target = dir / ("file" + std::to_string(c.before));
        write_all(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), c.before), 0);
        EXPECT_EQ(write_whole(target, "new").failed, WriteStep::none);
        EXPECT_EQ(read_all(target), "new");
        EXPECT_EQ(mode_of(target), c.after);
    }
    // A new file has the mode any new file has.
    const fs::path fresh = dir / "fresh";
    EXPECT_EQ(write_whole(fresh, "new").failed, WriteStep::none);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(mode_of(fresh), 0666 & ~mask);
}
#else
DWORD attributes_of(const fs::path& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << path.u8string();
    return attributes;
}

// A file written over keeps its attributes, and is marked as changed since its last backup
// (Archive). The attributes the file system keeps (wine's may keep fewer) are read back first.
TEST(WriteWhole, AReplacedFileKeepsItsAttributes) {
    const fs::path dir = fresh_folder("files_attributes");
    const DWORD sets[] = {
        FILE_ATTRIBUTE_NORMAL,
        FILE_ATTRIBUTE_HIDDEN,
        FILE_ATTRIBUTE_SYSTEM,
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE,
        FILE_ATTRIBUTE_NOT_CONTENT_INDEXED,
    };
    const DWORD ours = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                       FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_ARCHIVE;
    for (DWORD set : sets) {
        SCOPED_TRACE(std::to_string(set));
        const fs::path target = dir / ("file" + std::to_string(set));
        write_all(target, "old");
        ASSERT_TRUE(SetFileAttributesW(target.c_str(), set));
        const DWORD before = attributes_of(target) & ours;
        EXPECT_EQ(write_whole(target, "new").failed, WriteStep::none);
        EXPECT_EQ(read_all(target), "new");
        EXPECT_EQ(attributes_of(target) & ours, before | FILE_ATTRIBUTE_ARCHIVE);
    }
}

// A read-only file written over is either refused whole (Windows refuses to replace it: it stays
// as it was, read-only) or written whole and no longer read-only (wine lets it be replaced):
// never a read-only file of new bytes, never half of either.
TEST(WriteWhole, AReadOnlyFileWrittenOverIsNotLeftReadOnly) {
    const fs::path dir = fresh_folder("files_read_only");
    const fs::path target = dir / "panel.cfg";
    write_all(target, "old");
    ASSERT_TRUE(
        SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    const DWORD hidden = attributes_of(target) & FILE_ATTRIBUTE_HIDDEN;
    const WriteStep failed = write_whole(target, "new").failed;
    if (failed == WriteStep::none) {
        EXPECT_EQ(contents(dir), std::vector<std::string>{"panel.cfg=new"});
        EXPECT_EQ(attributes_of(target) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
                  hidden);
    } else {
        EXPECT_EQ(failed, WriteStep::replace);
        EXPECT_EQ(contents(dir), std::vector<std::string>{"panel.cfg=old"});
        EXPECT_TRUE(attributes_of(target) & FILE_ATTRIBUTE_READONLY);
    }
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}
#endif

// ---- What stops a change ----------------------------------------------------------------------

// A file another program holds open without sharing it for writing, a read-only file and a
// folder Windows protects are told apart, foreseen and from the code of a call that failed:
// Windows refuses all three as access denied at times, and only the last needs an administrator.
// Access denied on a file in a folder that takes new files is the file's (held with every sharing
// allowed, or locked). (A protected folder is not made here: wine keeps no rights on folders, and
// the native tests run as a user that may write anywhere; the fault hook's denied folder stands
// for it.)
TEST(FileTrouble, AFileInUseAReadOnlyFileAndAProtectedFolderToldApart) {
#ifdef _WIN32
    const unsigned long denied_code = ERROR_ACCESS_DENIED;
#else
    const unsigned long denied_code = EACCES;
#endif
    const fs::path dir = fresh_folder("files_trouble");
    const struct {
        const char* name;
        FileTrouble foreseen; // change_trouble
        FileTrouble denied;   // failure_trouble on access denied
    } cases[] = {
        {"plain.cfg", FileTrouble::none, FileTrouble::in_use},
        {"held.gau", FileTrouble::in_use, FileTrouble::in_use},
        {"read_only.cfg", FileTrouble::read_only, FileTrouble::read_only},
        {"missing.cfg", FileTrouble::none, FileTrouble::other},
        {"protected/plain.cfg", FileTrouble::denied, FileTrouble::denied},
        {"protected/missing.cfg", FileTrouble::denied, FileTrouble::denied},
    };
    file_faults.denied_folder = dir / "protected";
    for (const auto& c : cases) {
        if (std::string(c.name).find("missing.cfg") == std::string::npos) {
            write_all(dir / c.name, "bytes");
        }
    }
    fs::permissions(dir / "read_only.cfg",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    {
        const setup_files::HeldFile held(dir / "held.gau");
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(change_trouble(dir / c.name), c.foreseen);
            EXPECT_EQ(failure_trouble(dir / c.name, denied_code), c.denied);
        }
        // The held file met for real: written over and deleted, each refused as in use, the
        // file as it was.
        const WriteOutcome written = write_whole(dir / "held.gau", "new");
        EXPECT_NE(written.failed, WriteStep::none);
        EXPECT_EQ(failure_trouble(dir / "held.gau", written.code), FileTrouble::in_use)
            << system_words(written.code);
        unsigned long code = 0;
        EXPECT_FALSE(erase_file(dir / "held.gau", &code));
        EXPECT_EQ(failure_trouble(dir / "held.gau", code), FileTrouble::in_use)
            << system_words(code);
        EXPECT_EQ(read_all(dir / "held.gau"), "bytes");
#ifdef _WIN32
        EXPECT_EQ(failure_trouble(dir / "plain.cfg", ERROR_SHARING_VIOLATION), FileTrouble::in_use);
#endif
    }
#ifdef _WIN32
    // Windows refuses to delete a read-only file (natively, a file's mode does not keep it).
    unsigned long code = 0;
    EXPECT_FALSE(erase_file(dir / "read_only.cfg", &code));
    EXPECT_EQ(failure_trouble(dir / "read_only.cfg", code), FileTrouble::read_only)
        << system_words(code);
#endif
    fs::permissions(dir / "read_only.cfg", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(change_trouble(dir / "held.gau"), FileTrouble::none); // let go
    file_faults.denied_folder.clear();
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

// ---- Text between UTF-8 and UTF-16 -----------------------------------------------------------

#ifdef _WIN32
// Each row both ways: UTF-8 to UTF-16 and back, through the length-given and the terminated
// form. The lengths differ between the two (a character of two, three or four bytes is one or two
// UTF-16 units), so a size counted short or long at either end shows. A byte that is not UTF-8
// becomes U+FFFD, which comes back as its own three bytes.
TEST(WideText, BothWaysForTextOfEveryLength) {
    const std::string long_path =
        "C:\\" + std::string(300, 'a') + "\\" + std::string(20, 'b') + "\xC3\xA9.cfg";
    struct Case {
        const char* what;
        std::string utf8;
        std::wstring utf16;
        std::string back; // UTF-8 again
    };
    const Case cases[] = {
        {"empty", "", L"", ""},
        {"one ASCII character", "a", L"a", "a"},
        {"two bytes at the end", "ab\xC3\xA9", L"ab\u00E9", "ab\xC3\xA9"},
        {"three bytes at the end", "ab\xE2\x9C\x88", L"ab\u2708", "ab\xE2\x9C\x88"},
        {"four bytes at the end", "ab\xF0\x9F\x9B\xA9", L"ab\xD83D\xDEE9", "ab\xF0\x9F\x9B\xA9"},
        {"only a four-byte character", "\xF0\x9F\x9B\xA9", L"\xD83D\xDEE9", "\xF0\x9F\x9B\xA9"},
        {"an invalid byte", "a\xFF", L"a\uFFFD", "a\xEF\xBF\xBD"},
        {"an invalid byte at the start", "\xFFz", L"\uFFFDz", "\xEF\xBF\xBDz"},
        {"a path past MAX_PATH", long_path,
         L"C:\\" + std::wstring(300, L'a') + L"\\" + std::wstring(20, L'b') + L"\u00E9.cfg",
         long_path},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring wide = wide_text(c.utf8);
        EXPECT_EQ(wide.size(), c.utf16.size());
        EXPECT_TRUE(wide == c.utf16);
        EXPECT_EQ(utf8_text(c.utf16.c_str()), c.back);
        EXPECT_EQ(utf8_text(c.utf16.data(), static_cast<int>(c.utf16.size())), c.back);
        EXPECT_EQ(utf8_text(wide.c_str()), c.back);
        // A path from the text, and its text again.
        EXPECT_EQ(shown(path_from_utf8(c.back)), c.back);
    }
}
#endif

} // namespace
