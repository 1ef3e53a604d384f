// Runs a program to its end with a chosen environment, standard input, working
// directory and time limit, and captures everything it leaves behind.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qel {

struct ProcessSpec {
    std::string program;                 // path of the executable, or a name to find on PATH
    std::vector<std::string> arguments;  // after argv[0], which is the program's path
    // Changes to the inherited environment: a value sets the variable, none unsets it.
    std::map<std::string, std::optional<std::string>> environment;
    bool clean_environment = false;  // start from an empty environment instead
    bool discard_stdout = false;     // send standard output to /dev/null instead of capturing it
    std::string stdin_path;          // empty: /dev/null
    std::string working_directory;   // empty: the caller's
    std::chrono::milliseconds timeout{10000};
};

struct ProcessResult {
    std::string out;  // standard output, byte for byte
    std::string err;  // standard error
    bool exited = false;
    int exit_status = -1;
    int signal = 0;
    bool timed_out = false;
    long peak_rss_kib = 0;  // the child's largest resident set

    // "exit status 0", "killed by signal 11 (Segmentation fault)", "timed out after 10 s"
    std::string how_it_ended() const;
};

// Throws std::runtime_error when the program cannot be started at all.
ProcessResult run_process(const ProcessSpec &launch);

}  // namespace qel
