// Processes the benchmark starts itself, with posix_spawn and a plain wait: nothing of
// the tools' process runner adds to what is timed, and the wait gives the process's own
// resource use, which no other child of the benchmark changes.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qel {

// The benchmark's environment with changes: a value sets the variable, none unsets it.
std::vector<std::string> environment_with(const std::map<std::string, std::optional<std::string>> &changes);

struct SpawnPlan {
    std::vector<std::string> argv;  // argv[0] is the program's path
    std::vector<std::string> envp;
    std::string input;           // standard input's file
    std::string output;          // standard output's file, made or emptied
    std::string errors;          // standard error's file, made or emptied
    std::string directory = "";  // the working directory; empty: the benchmark's
};

// Throws std::runtime_error when the process cannot be started.
pid_t spawn(const SpawnPlan &plan);

struct Ended {
    int status = 0;  // as waitpid gives it
    // The process's own.  Its ru_maxrss (KiB) counts from the memory the process was
    // started on, which is the benchmark's: it is the process's largest resident set
    // only where that is larger than the benchmark's own.
    rusage usage{};
};

// Waits until the process ends.  One that runs past `limit` is killed and reaped, and a
// std::runtime_error says so.
Ended wait_for(pid_t pid, std::optional<std::chrono::seconds> limit = std::nullopt);

// "exit status 3", "killed by signal 9 (Killed)"
std::string how_it_ended(int status);

}  // namespace qel
