/*
 * Runs a program under valgrind's callgrind and takes the instruction total from the text the tool
 * leaves on standard error; the profile itself goes to /dev/null.
 */
#include "callgrind.h"

#include <stdexcept>

#include "process.h"

namespace qel {

long long instructions(const std::filesystem::path &program, const std::vector<std::string> &arguments,
                       const std::filesystem::path &input) {
    ProcessSpec launch;
    launch.program = "valgrind";
    launch.arguments = {"--tool=callgrind", "--callgrind-out-file=/dev/null", program.string()};
    launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
    launch.clean_environment = true;
    launch.discard_stdout = true;
    launch.stdin_path = input.string();
    launch.timeout = std::chrono::seconds(120);
    ProcessResult run = run_process(launch);
    auto at = run.err.find("Collected : ");
    if (at == std::string::npos)
        throw std::runtime_error("callgrind counted nothing for " + program.string() + ":\n" + run.err);
    // The marker is 12 characters long, so at + 12 is the first digit, and stoll stops where the
    // digits end.
    return std::stoll(run.err.substr(at + 12));
}

}  // namespace qel
