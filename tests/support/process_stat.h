// A process's state and parent, from /proc/PID/stat ("PID (COMMAND) STATE PPID ...",
// where COMMAND may hold blanks and parentheses); none once the process is gone.
#pragma once

#include <sys/types.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

struct ProcessStat {
    char state = 0;
    pid_t parent = 0;
};

inline std::optional<ProcessStat> process_stat(const std::string &pid) {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string text;
    auto command_end = std::getline(stat, text) ? text.rfind(") ") : std::string::npos;
    if (command_end == std::string::npos) return std::nullopt;
    ProcessStat found;
    if (!(std::istringstream(text.substr(command_end + 2)) >> found.state >> found.parent))
        return std::nullopt;
    return found;
}

inline std::optional<ProcessStat> process_stat(pid_t pid) { return process_stat(std::to_string(pid)); }

// Whether a process still runs: a zombie (ended, not yet reaped; on a system whose init
// does not reap, it stays) or a dead one has ended.
inline bool is_running(const std::string &pid) {
    auto stat = process_stat(pid);
    return stat && stat->state != 'Z' && stat->state != 'X';
}

inline bool is_running(pid_t pid) { return is_running(std::to_string(pid)); }
