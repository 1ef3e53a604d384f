/*
 * Starts a child with its three standard streams bound to files, then waits for it and collects
 * its status and resource usage. The caller builds an environment, passes it in a plan to the
 * spawning function, and hands the returned pid to the waiting function exactly once, since that
 * reaps the child. A wait with a limit first watches the child without reaping it, so that it can
 * still be killed by pid. Failures of system calls surface as std::runtime_error.
 */
#include "spawn.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "run_end.h"

extern char **environ;

namespace qel {

namespace {

[[noreturn]] void fail(const std::string &what, int error) {
    throw std::runtime_error(what + ": " + strerror(error));
}

// The pointers borrow from `strings`, which must outlive their use and stay unchanged. The closing
// null is how posix_spawn finds the end of argv and envp.
std::vector<char *> pointers(const std::vector<std::string> &strings) {
    std::vector<char *> result;
    for (const auto &text : strings) result.push_back(const_cast<char *>(text.c_str()));
    result.push_back(nullptr);
    return result;
}

class FileActions {
  public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    // A copy would have the destructor destroy the same actions twice.
    FileActions(const FileActions &) = delete;
    FileActions &operator=(const FileActions &) = delete;
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    posix_spawn_file_actions_t *get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

Ended reap(pid_t pid) {
    Ended ended;
    // A signal handled during the wait makes wait4 fail with EINTR while the child is still
    // unreaped, so the call is simply repeated.
    while (wait4(pid, &ended.status, 0, &ended.usage) < 0) {
        if (errno != EINTR) fail("wait4", errno);
    }
    return ended;
}

// Watches the process until it ends or `limit` has passed, without reaping it: empty
// once it has ended, else what kept it from being seen to end in time.
std::string watch_until_end(pid_t pid, std::chrono::seconds limit) {
    // A pidfd polls readable once its process ends, which gives a wait with a timeout. The ended
    // child stays a zombie, so its pid cannot be reused before reap() runs.
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) return std::string("pidfd_open: ") + strerror(errno);
    pollfd watched{pidfd, POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + limit;
    int ready = 0;
    do {
        // Recomputed from the fixed deadline, so interruptions do not extend the limit. Rounding
        // up keeps 0.4 ms from becoming a zero timeout, and the clamp matters because poll takes a
        // negative timeout as no limit at all.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        ready = poll(&watched, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    } while (ready < 0 && errno == EINTR);
    // The text is taken before close(), which may change errno.
    std::string problem = ready < 0 ? std::string("poll: ") + strerror(errno) : "";
    close(pidfd);
    if (ready == 0) problem = "still running after " + std::to_string(limit.count()) + " s";
    return problem;
}

}  // namespace

std::vector<std::string> environment_with(const std::map<std::string, std::optional<std::string>> &changes) {
    std::vector<std::string> entries;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        // A variable about to be set is dropped here too, so that the entry appended below is its
        // only one.
        if (changes.count(text.substr(0, text.find('='))) == 0) entries.push_back(text);
    }
    for (const auto &[name, value] : changes) {
        if (value) entries.push_back(name + "=" + *value);
    }
    return entries;
}

pid_t spawn(const SpawnPlan &plan) {
    FileActions actions;
    // The child performs the actions in the order they were added, so relative stream paths are
    // resolved in the new directory.
    if (!plan.directory.empty()) posix_spawn_file_actions_addchdir_np(actions.get(), plan.directory.c_str());
    posix_spawn_file_actions_addopen(actions.get(), 0, plan.input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), 1, plan.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(actions.get(), 2, plan.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    std::vector<char *> argv = pointers(plan.argv), envp = pointers(plan.envp);
    pid_t pid = 0;
    // posix_spawn returns the error number instead of setting errno.
    int error = posix_spawn(&pid, argv[0], actions.get(), nullptr, argv.data(), envp.data());
    if (error != 0) fail("cannot start " + plan.argv[0], error);
    return pid;
}

Ended wait_for(pid_t pid, std::optional<std::chrono::seconds> limit) {
    // Any problem while watching, not only a timeout, ends in kill and reap, so no child is left
    // behind when this throws.
    if (std::string problem = limit ? watch_until_end(pid, *limit) : ""; !problem.empty()) {
        kill(pid, SIGKILL);
        reap(pid);
        throw std::runtime_error(problem + ", killed");
    }
    return reap(pid);
}

std::string how_it_ended(int status) {
    return ending_text(WIFEXITED(status) ? RunEnd::exited_with(WEXITSTATUS(status))
                                         : RunEnd::killed_by(WTERMSIG(status)));
}

}  // namespace qel
