#include "stray_origin.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "proc_entries.h"
#include "strays.h"

namespace qel::strays {

namespace {

std::mutex runs_lock;

std::map<pid_t, unsigned long> &runs_in_progress() {
    static std::map<pid_t, unsigned long> runs;  // by leader
    return runs;
}

// The environment of a process.  One caught in the middle of exec shows none for a
// moment, so an empty one is read again a few times before it is believed.
std::string environment_of(pid_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/environ";
    std::string environment = proc_file(path);
    for (int attempt = 0; environment.empty() && attempt < 20; ++attempt) {
        usleep(1000);
        environment = proc_file(path);
    }
    return environment;
}

// The run number a process carries in its environment; 0: none.
unsigned long carried_run(pid_t pid) {
    std::string environment = environment_of(pid);
    std::string key = std::string(run_variable) + "=";
    for (std::size_t at = 0; at < environment.size(); at = environment.find('\0', at) + 1) {
        if (environment.compare(at, key.size(), key) == 0)
            return std::strtoul(environment.c_str() + at + key.size(), nullptr, 10);
        if (environment.find('\0', at) == std::string::npos) break;
    }
    return 0;
}

// Ended, or already reaped by its run.
bool has_ended(pid_t leader) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(leader), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno == ECHILD;
    return info.si_pid != 0;
}

}  // namespace

void run_begins(pid_t leader, unsigned long run) {
    std::lock_guard hold(runs_lock);
    runs_in_progress()[leader] = run;
}

void run_ends(pid_t leader) {
    std::lock_guard hold(runs_lock);
    runs_in_progress().erase(leader);
}

std::optional<unsigned long> origin_of(pid_t stray, pid_t group, unsigned long sweeping) {
    if (unsigned long carried = carried_run(stray)) return carried;
    std::lock_guard hold(runs_lock);
    const auto &runs = runs_in_progress();
    if (auto in_group = runs.find(group); in_group != runs.end()) return in_group->second;
    std::set<unsigned long> ended = {sweeping};
    for (const auto &[leader, run] : runs) {
        if (has_ended(leader)) ended.insert(run);
    }
    if (ended.size() == 1) return sweeping;
    return std::nullopt;
}

}  // namespace qel::strays
