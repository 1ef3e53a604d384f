#include "strays.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "interruption.h"
#include "proc_entries.h"

namespace qel {

namespace {

std::atomic<bool> reaper{false};

// The children of every thread of the tool, from /proc/self/task/TID/children; where the
// system keeps no such list, those of a walk through /proc.
std::vector<pid_t> children_of_the_tool() {
    std::vector<pid_t> children;
    std::string own_list = "/proc/self/task/" + std::to_string(getpid()) + "/children";
    if (access(own_list.c_str(), R_OK) == 0) {
        for (pid_t task : proc_numbers_in_directory("/proc/self/task")) {
            auto listed = proc_numbers_in_file("/proc/self/task/" + std::to_string(task) + "/children");
            children.insert(children.end(), listed.begin(), listed.end());
        }
        return children;
    }
    for (pid_t pid : proc_numbers_in_directory("/proc")) {
        auto state = proc_state(pid);
        if (state && state->parent == getpid()) children.push_back(pid);
    }
    return children;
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
unsigned long run_of(pid_t pid) {
    std::string environment = environment_of(pid);
    std::string key = std::string(run_variable) + "=";
    for (std::size_t at = 0; at < environment.size(); at = environment.find('\0', at) + 1) {
        if (environment.compare(at, key.size(), key) == 0)
            return std::strtoul(environment.c_str() + at + key.size(), nullptr, 10);
        if (environment.find('\0', at) == std::string::npos) break;
    }
    return 0;
}

}  // namespace

bool become_subreaper() {
    if (!reaper) reaper = prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;
    return reaper;
}

bool is_subreaper() { return reaper; }

unsigned long next_run_number() {
    static std::atomic<unsigned long> last{0};
    return ++last;
}

std::size_t end_strays(unsigned long run) {
    std::unique_lock hold(strays::start_lock());
    static std::map<unsigned long, std::size_t> ended_for_others;
    std::set<pid_t> seen;
    std::size_t own = 0;
    // Each round ends what is there now; what those started comes back in the next one.
    for (;;) {
        std::vector<pid_t> strays;
        for (pid_t child : children_of_the_tool()) {
            if (!interruption::is_registered(child)) strays.push_back(child);
        }
        if (strays.empty()) break;
        for (pid_t stray : strays) {
            auto state = proc_state(stray);
            if (state && state->runs() && seen.insert(stray).second) {
                unsigned long origin = run_of(stray);
                if (run == 0 || origin == 0 || origin == run) {
                    ++own;
                } else {
                    ++ended_for_others[origin];
                }
            }
            kill(stray, SIGKILL);
        }
        for (pid_t stray : strays) {
            while (waitpid(stray, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
    if (auto credited = ended_for_others.find(run); run != 0 && credited != ended_for_others.end()) {
        own += credited->second;
        ended_for_others.erase(credited);
    }
    return own;
}

namespace strays {

std::shared_mutex &start_lock() {
    static std::shared_mutex lock;
    return lock;
}

}  // namespace strays

}  // namespace qel
