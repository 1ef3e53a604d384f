// One run of a program under the tracer, started by qeltrace: standard streams and the
// terminal are the program's, and what the preload library reports comes back.
#pragma once

#include <string>
#include <vector>

namespace qel {

struct TracedRun {
    int start_error = 0;  // errno of a failed exec: the program did not run
    bool exited = false;
    int exit_status = 0;
    int signal = 0;
    bool call_traced = false;   // the library wrote at least one call
    bool write_failed = false;  // the trace could not be opened or written in full
};

// arguments[0] is the program, a path or a name to find on PATH.  The environment is
// this process's, with the tracer already preloaded in it.
TracedRun run_traced(const std::vector<std::string> &arguments);

}  // namespace qel
