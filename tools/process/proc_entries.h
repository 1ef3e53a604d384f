// What /proc tells of the processes the tools start: the text of a file under it, the
// numbers a directory lists, a process's state, parent and group.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace qel {

// The whole file; empty when it cannot be read.
std::string proc_file(const std::string &path);

// The numbers among the names of a directory's entries (/proc, /proc/self/task) or of a
// file's blank-separated words (a task's children).
std::vector<pid_t> proc_numbers_in_directory(const char *path);
std::vector<pid_t> proc_numbers_in_file(const std::string &path);

struct ProcState {
    char state;  // 'R', 'S', ..., 'Z' for a zombie
    pid_t parent;
    pid_t group;
    bool runs() const { return state != 'Z' && state != 'X'; }
};

// From /proc/PID/stat, "PID (COMMAND) STATE PPID PGRP ...", where COMMAND may hold blanks
// and parentheses; none when the process is gone.
std::optional<ProcState> proc_state(pid_t pid);

}  // namespace qel
