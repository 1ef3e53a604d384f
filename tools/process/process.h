// Runs a program to its end with a chosen environment, standard input, working
// directory, time limit and capture limit, and captures what it leaves behind.  The
// program runs in a process group of its own, which is killed when the run ends,
// however it ends, so that nothing it started outlives the run; in a tool that is the
// reaper of what it starts (strays.h), neither does what left the group.  The program
// dies with the tool, even with a tool killed by SIGKILL.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "run_end.h"

namespace qel {

inline constexpr std::size_t default_capture_limit = 16 * 1024 * 1024;

struct ProcessSpec {
    std::string program;                 // path of the executable, or a name to find on PATH
    std::vector<std::string> arguments;  // after argv[0], which is the program's path
    // Changes to the inherited environment: a value sets the variable, none unsets it.
    std::map<std::string, std::optional<std::string>> environment;
    bool clean_environment = false;  // start from an empty environment instead
    bool discard_stdout = false;     // send standard output to /dev/null instead of capturing it
    std::string stdin_path;          // a regular file; empty: /dev/null
    std::string working_directory;   // empty: the caller's
    std::chrono::nanoseconds timeout = std::chrono::seconds(10);  // must be positive
    // The most bytes kept of each of stdout and stderr; one byte more ends the run.
    std::size_t capture_limit = default_capture_limit;
    // Of stdout, the most bytes held in the result: the rest is read and counted against
    // the capture limit, not held.  And the size foreseen: room for it is made at once.
    std::size_t stdout_kept = std::numeric_limits<std::size_t>::max();
    std::size_t stdout_expected = 0;
    // Bytes that stdout is likely to repeat (another run's): when it does, the result
    // holds none of them and says so (out_same_as_reference), sparing a copy.
    const std::string *stdout_reference = nullptr;
    // When set, the child calls it instead of starting program, then exits with 0: for
    // tests that run a piece of their own code in a process of its own.
    std::function<void()> function;

    // Runs the first of words, a command (wrapped_command.h), with the others as its arguments.
    void set_command(const std::vector<std::string> &words) {
        program = words.front();
        arguments.assign(words.begin() + 1, words.end());
    }
};

struct ProcessResult {
    std::string out;  // standard output, byte for byte (at most the capture limit, and stdout_kept)
    bool out_same_as_reference = false;  // stdout was the reference's bytes, which out then leaves out
    std::string err;                     // standard error (the same)
    // How it ended; a limit it passed comes first, the output's before the time's.
    RunEnd ending;
    // The program ended, but something it started still ran in its process group, or
    // had left the group in a tool that is a subreaper (and was then killed).
    bool left_processes = false;
    // "exit status 0", "killed by signal 11 (Segmentation fault)", "timed out after 10 s",
    // "stdout exceeds 16 MiB"
    std::string how_it_ended() const { return ending_text(ending); }
};

// Throws std::runtime_error when the program cannot be started at all, and Interrupted
// (interruption.h) when the tool caught a signal to stop: the child is then killed and
// reaped before it throws.
ProcessResult run_process(const ProcessSpec &launch);

}  // namespace qel
