/*
 * Native answers from the /proc/self/exe link, main's arguments and the environment.
 */
#include "files/program.h"

#include <cstdlib>
#include <system_error>

// On failure, ec receives the error and the returned path is empty.
FilePath program_path() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

std::vector<std::string> program_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

FilePath settings_root() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    // Only absolute values count: a relative XDG_CONFIG_HOME falls through to HOME/.config.
    if (config != nullptr && config[0] == '/') {
        return path_from_utf8(config);
    }
    if (home != nullptr && home[0] == '/') {
        return path_from_utf8(home) / ".config";
    }
    return {};
}

FilePath temp_folder() {
    const char* temp = std::getenv("TMPDIR");
    return path_from_utf8(temp != nullptr && temp[0] == '/' ? temp : "/tmp");
}
