// engine_setup's console program: the command line in, what it did out.
#include "setup/command_line.h"

#include <cstdio>

int main(int argc, char** argv) {
    std::string out;
    const int code = run_setup(std::vector<std::string>(argv + 1, argv + argc), &out);
    std::fwrite(out.data(), 1, out.size(), code == setup_wrong_command ? stderr : stdout);
    return code;
}
