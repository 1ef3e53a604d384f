#include "child_start.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <memory>

namespace qel {

namespace {

// The program starts with every signal at its default action and none blocked,
// whatever the tool ignores, catches or blocks (a shell starts a background job with
// SIGINT ignored, for one).  Async-signal-safe.
void reset_signals() {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &default_action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

// The tool's descriptors for the streams are moved off 0, 1 and 2 first: in a tool
// started with one of those closed, a descriptor of its own takes its number, and a dup2
// onto itself would leave it close-on-exec, or the dup2 of another stream replace it.
// The copies close on exec; the streams themselves, made by dup2, stay open.
bool hand_on_streams(const ChildPlan &plan, int &report) {
    int streams[] = {plan.in, plan.out, plan.err};
    for (int *fd : {&streams[0], &streams[1], &streams[2], &report}) {
        if (*fd > STDERR_FILENO) continue;
        *fd = fcntl(*fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (*fd < 0) return false;
    }
    for (int target = 0; target <= STDERR_FILENO; ++target) {
        if (dup2(streams[target], target) < 0) return false;
    }
    return true;
}

[[noreturn]] void give_up(int report, int error) {
    (void)!write(report, &error, sizeof error);
    _exit(127);
}

// Only async-signal-safe calls, and no write to memory but the child's own stack: a
// command's child shares the tool's memory until it execs.  The tool blocked every
// signal before the start, so none of its handlers runs here.
int child_main(void *argument) {
    const ChildPlan &plan = *static_cast<const ChildPlan *>(argument);
    setpgid(0, 0);
    // The program dies with the tool, even when the tool is killed; a tool already gone
    // before this line took effect is seen as a new parent.
    prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (getppid() != plan.tool) _exit(127);
    // What the program starts and leaves stays its child until it ends, and then comes to
    // the tool, which knows which run it came from.  Kept across exec.
    if (plan.hold_orphans) prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
    reset_signals();
    int report = plan.report;
    if (!hand_on_streams(plan, report) || (plan.directory != nullptr && chdir(plan.directory) < 0))
        give_up(report, errno);
    if (plan.function != nullptr) {
        (*plan.function)();
        std::exit(0);
    }
    give_up(report, plan.command->exec(plan.envp));
}

// The stack a command's child runs on, one per thread of the tool, kept for its next run.
constexpr std::size_t child_stack_size = 64 * 1024;

void *child_stack_top() {
    thread_local std::unique_ptr<std::max_align_t[]> stack(
        new std::max_align_t[child_stack_size / sizeof(std::max_align_t)]);
    return stack.get() + child_stack_size / sizeof(std::max_align_t);
}

}  // namespace

pid_t start_child(const ChildPlan &plan) {
    if (plan.function != nullptr) {
        pid_t pid = fork();
        if (pid == 0) child_main(const_cast<ChildPlan *>(&plan));
        return pid;
    }
    return clone(child_main, child_stack_top(), CLONE_VM | CLONE_VFORK | SIGCHLD,
                 const_cast<ChildPlan *>(&plan));
}

}  // namespace qel
