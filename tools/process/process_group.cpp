#include "process_group.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "interruption.h"
#include "proc_entries.h"
#include "stray_origin.h"
#include "strays.h"

namespace qel {

namespace {

bool runs_in_group(pid_t pid, pid_t group) {
    auto state = proc_state(pid);
    return state && state->group == group && state->runs();
}

// A walk through /proc: slow (milliseconds), so only for a group known to have members.
bool anything_runs_in(pid_t group) {
    for (pid_t pid : proc_numbers_in_directory("/proc")) {
        if (runs_in_group(pid, group)) return true;
    }
    return false;
}

// SIGKILL reaches a process at once, but it ends a moment later.
void wait_until_nothing_runs_in(pid_t group) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (anything_runs_in(group) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

ProcessGroup::ProcessGroup(pid_t leader, unsigned long run) : leader_(leader), run_(run) {
    setpgid(leader_, leader_);
    if (run_ != 0) strays::run_begins(leader_, run_);
    try {
        interruption::register_group(leader_);
    } catch (...) {
        kill_all();
        reap();
        strays::run_ends(leader_);
        ended_ = true;
        throw;
    }
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, leader_, 0));
    if (pidfd_ < 0 && errno != ENOSYS) {
        // Still inside the start of the run, where what left the group cannot be asked for yet.
        std::string reason = std::strerror(errno);
        kill_all();
        reap();
        end_the_rest();
        interruption::unregister_group(leader_);
        strays::run_ends(leader_);
        ended_ = true;
        throw std::runtime_error("pidfd_open: " + reason);
    }
}

bool ProcessGroup::leader_has_ended() const {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(leader_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid != 0;
}

ProcessGroup::~ProcessGroup() {
    if (!ended_) end(false);
    if (pidfd_ >= 0) close(pidfd_);
}

int ProcessGroup::end(bool leader_ended) {
    if (!leader_ended) kill_all();
    int status = reap();
    bool left_in_group = end_the_rest();
    // What left the group came to the tool when its parent ended.
    bool left_the_group = is_subreaper() && end_strays(run_) > 0;
    left_processes_ = (left_in_group || left_the_group) && leader_ended;
    strays::run_ends(leader_);
    interruption::unregister_group(leader_);
    ended_ = true;
    return status;
}

// While the leader is not reaped, the group's id cannot be reused, so this never
// reaches another process; after, only while some member still holds the id.
void ProcessGroup::kill_all() const { kill(-leader_, SIGKILL); }

int ProcessGroup::reap() {
    int status = 0;
    while (waitpid(leader_, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// With the leader reaped, the group exists only while another member does (a zombie
// too, which is why kill(2) alone cannot tell whether one runs).
bool ProcessGroup::end_the_rest() {
    if (kill(-leader_, 0) != 0) return false;
    bool running = anything_runs_in(leader_);
    kill_all();
    if (running) wait_until_nothing_runs_in(leader_);
    return running;
}

}  // namespace qel
