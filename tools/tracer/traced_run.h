// One run of a program under the tracer, started by qeltrace: standard streams and the
// terminal are the program's, and what the preload library reports comes back.  What
// the program starts ends with the run.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qel {

struct TracedRun {
    int start_error = 0;  // errno of a failed exec: the program did not run
    bool exited = false;
    int exit_status = 0;
    int signal = 0;
    bool tracer_loaded = false;  // the library started in at least one process
    bool call_traced = false;    // the library wrote at least one call
    bool write_failed = false;   // the trace could not be opened or written in full
    // SIGTERM or SIGHUP that qeltrace received, and passed on to end the program.
    int stopped_by = 0;
    bool killed = false;  // the program outlived the grace period and was killed
    // Processes the program started that still ran once it had ended, and were killed.
    std::size_t left_running = 0;
};

// How long a program asked to stop may take before it is killed.
inline constexpr int stop_grace_seconds = 2;

// From now on a reader that leaves qeltrace's standard error does not end qeltrace by
// SIGPIPE; the program still starts with the disposition qeltrace was given.
void ignore_sigpipe_in_qeltrace();

// arguments[0] is the program, a path or a name to find on PATH.  The environment is
// this process's, with the tracer already preloaded in it.  The program reads
// stdin_path as its standard input, or qeltrace's own when it is empty.  Throws
// std::runtime_error naming what failed (the input could not be opened, no fork).
TracedRun run_traced(const std::vector<std::string> &arguments, const std::string &stdin_path = "");

}  // namespace qel
