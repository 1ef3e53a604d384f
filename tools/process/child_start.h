// The child's side of a run: from its start to the exec of the program.  It joins a
// process group of its own, dies with the tool, holds its orphans when the tool asks,
// starts with default signals, its standard streams and its working directory, and
// reports through a pipe why it could not start the program.
#pragma once

#include <sys/types.h>

#include <functional>

#include "command.h"

namespace qel {

struct ChildPlan {
    int in, out, err, report;  // descriptors of the tool, all closed on exec
    pid_t tool;                // the parent whose death must end the child
    bool hold_orphans;         // make the program the reaper of what it starts
    const char *directory;     // null: the tool's
    const Command *command;
    char *const *envp;
    const std::function<void()> *function;  // null: exec the command
};

// Starts the child; -1 with errno set when the system cannot.  A command starts
// without copying the tool's memory (the tool waits until the child has exec'd or
// given up); a function runs in a forked copy of the tool, then the child exits with 0.
pid_t start_child(const ChildPlan &plan);

}  // namespace qel
