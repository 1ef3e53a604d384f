/*
 * Finds the children of the tool that no run has registered, kills and reaps them round by round,
 * and counts them by run. For each one still running, end_strays asks strays::origin_of where it
 * came from, and holds what it owes to other runs in a static map until those runs make their own
 * call. The exclusive start lock is kept for the whole call, so it guards that map too and lets
 * only one sweep run at a time.
 */
#include "strays.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "escape.h"
#include "interruption.h"
#include "proc_entries.h"
#include "stray_origin.h"

namespace qel {

namespace {

std::atomic<bool> reaper{false};

// The children of every thread of the tool, from /proc/self/task/TID/children; where the
// system keeps no such list, those of a walk through /proc.
std::vector<pid_t> children_of_the_tool() {
    std::vector<pid_t> children;
    std::string own_list = "/proc/self/task/" + std::to_string(getpid()) + "/children";
    // The main thread's id is the process id, so its list is the one to test for.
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

std::string command_of(pid_t pid) {
    std::string command = proc_file("/proc/" + std::to_string(pid) + "/comm");
    if (command.ends_with('\n')) command.pop_back();
    return visible_inline(command);
}

// Said, since no run can be failed for it.
void report_unattributed(pid_t stray) {
    std::fprintf(stderr,
                 "%s: ended process %d (%s), which left its run: which run started it cannot be told\n",
                 program_invocation_short_name, static_cast<int>(stray), command_of(stray).c_str());
}

}  // namespace

bool become_subreaper() {
    // A refusal leaves the flag false, so a later call asks again.
    if (!reaper) reaper = prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;
    return reaper;
}

bool is_subreaper() { return reaper; }

unsigned long next_run_number() {
    static std::atomic<unsigned long> last{0};
    // The first number is 1, which leaves 0 free to mean every run in end_strays.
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
            // Read before the kill: once dead, the process no longer shows as running and its
            // environment reads as empty, so it could be neither counted nor told to a run.
            auto state = proc_state(stray);
            if (state && state->runs() && seen.insert(stray).second) {
                std::optional<unsigned long> origin =
                    run == 0 ? 0 : strays::origin_of(stray, state->group, run);
                if (!origin) {
                    report_unattributed(stray);
                } else if (run == 0 || *origin == run) {
                    ++own;
                } else {
                    // If the sweep of run 7 ends a stray of run 8, the entry for 8 becomes 1 and
                    // end_strays(8) adds it to its own count.
                    ++ended_for_others[*origin];
                }
            }
            kill(stray, SIGKILL);
        }
        for (pid_t stray : strays) {
            // Waits for the death itself, so that the next round no longer lists this process but
            // does list the children it orphaned. A signal only restarts the wait.
            while (waitpid(stray, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
    // Taken out once credited, so that a second call for the same run does not count them again.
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
