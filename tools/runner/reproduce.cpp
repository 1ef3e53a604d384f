/*
 * Rebuilds a recorded launch as a command for the current directory. It edits a copy of the
 * launch, so the run keeps its own, and redirects the result file and trace to local names.
 */
#include "reproduce.h"

#include <filesystem>

#include "shell_command.h"

namespace qel {

namespace {

namespace fs = std::filesystem;

// A bare name stays as it is: made absolute, it would point into the current directory and skip
// the PATH search.
std::string absolute_if_path(const std::string &program) {
    if (program.find('/') == std::string::npos) return program;  // found on PATH
    return fs::absolute(program).lexically_normal().string();
}

}  // namespace

std::string reproduce_run(const Run &run, RunName which) {
    ProcessSpec launch = run.launch;
    launch.working_directory.clear();
    launch.program = absolute_if_path(launch.program);
    // An empty path must stay empty, since fs::absolute could turn it into the current directory.
    if (!launch.stdin_path.empty()) launch.stdin_path = fs::absolute(launch.stdin_path).string();
    std::string first;
    if (which == RunName::with_file) {
        launch.environment["QEL_RESULT_FILE"] = "result";
        std::string stale(stale_record);
        stale.pop_back();  // its line feed, which printf writes
        first = "printf '%s\\n' " + shell_word(stale) + " >result";
    }
    if (which == RunName::traced) launch.environment["QEL_TRACE_FILE"] = "trace";
    return shell_command(launch, first);
}

std::string reproduce_command(const ProgramRuns &runs, RunName which) {
    if (which == RunName::without_file && runs.without_file.made)
        return reproduce_run(runs.without_file, which);
    if (which == RunName::traced && runs.traced.made) return reproduce_run(runs.traced, which);
    // The name passed is with_file, not `which`, so a fallback also gets its result file
    // pre-filled.
    return reproduce_run(runs.with_file, RunName::with_file);
}

}  // namespace qel
