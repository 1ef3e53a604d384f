#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <shared_mutex>
#include <stdexcept>
#include <utility>

#include "capture.h"
#include "child_start.h"
#include "command.h"
#include "environment.h"
#include "file_descriptor.h"
#include "interruption.h"
#include "process_group.h"
#include "strays.h"

extern char **environ;

namespace qel {

namespace {

using namespace std::chrono_literals;

[[noreturn]] void fail(const std::string &what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Every signal blocked in this thread while it forks, so that no handler of the tool
// runs here before the child's group is registered, nor in the child before exec.
class SignalsBlocked {
  public:
    SignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &before_);
    }
    ~SignalsBlocked() { restore(); }
    void restore() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

  private:
    sigset_t before_;
};

// Standard input: /dev/null, or a regular file (a FIFO would block the open, a device
// could give without end).  Throws std::runtime_error naming the file.
Fd open_input(const std::string &path) {
    if (path.empty()) {
        Fd null(open("/dev/null", O_RDONLY | O_CLOEXEC));
        if (null.get() < 0) fail("cannot open /dev/null");
        return null;
    }
    Fd in(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (in.get() < 0) fail("cannot open " + path);
    struct stat status {};
    if (fstat(in.get(), &status) < 0) fail("cannot open " + path);
    if (!S_ISREG(status.st_mode))
        throw std::runtime_error("cannot read " + path + " as standard input: it is not a regular file");
    if (fcntl(in.get(), F_SETFL, 0) < 0) fail("cannot open " + path);
    return in;
}

enum class Ending { exited, timed_out, exceeded, interrupted };

timespec as_timespec(std::chrono::nanoseconds duration) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    return {static_cast<time_t>(seconds.count()), static_cast<long>((duration - seconds).count())};
}

// Reads the child's output as it comes until the child exits, the time is up, a
// stream exceeds its limit or the tool is interrupted.
Ending watch(const ProcessGroup &group, Capture &out, Capture &err,
             std::chrono::steady_clock::time_point start, std::chrono::nanoseconds timeout) {
    for (;;) {
        auto left = timeout - (std::chrono::steady_clock::now() - start);
        if (left <= 0ns) return Ending::timed_out;
        pollfd watched[] = {{group.pidfd(), POLLIN, 0},
                            {out.read_fd(), POLLIN, 0},
                            {err.read_fd(), POLLIN, 0},
                            {interruption::wake_fd(), POLLIN, 0}};
        // Without a descriptor to watch the child by, it is looked at every millisecond.
        timespec wait =
            as_timespec(group.pidfd() >= 0 ? left : std::min<std::chrono::nanoseconds>(left, 1ms));
        if (ppoll(watched, std::size(watched), &wait, nullptr) < 0) {
            if (errno == EINTR) continue;
            fail("poll");
        }
        if (group.pidfd() < 0 && group.leader_has_ended()) watched[0].revents = POLLIN;
        if (watched[3].revents != 0) return Ending::interrupted;
        if (watched[1].revents != 0 && !out.read_once() && out.exceeded()) return Ending::exceeded;
        if (watched[2].revents != 0 && !err.read_once() && err.exceeded()) return Ending::exceeded;
        if (watched[0].revents != 0) return Ending::exited;
    }
}

RunEnd ending_of(int status, Ending ending, const ProcessSpec &launch, const Capture &out,
                 const Capture &err) {
    if (out.exceeded()) return RunEnd::stdout_over(launch.capture_limit);
    if (err.exceeded()) return RunEnd::stderr_over(launch.capture_limit);
    if (WIFEXITED(status)) return RunEnd::exited_with(WEXITSTATUS(status));
    int signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // A child that ended on its own just as the time was up did not time out.
    if (ending == Ending::timed_out && signal == SIGKILL) return RunEnd::timed_out_after(launch.timeout);
    return RunEnd::killed_by(signal);
}

}  // namespace

ProcessResult run_process(const ProcessSpec &launch) {
    if (launch.timeout <= 0ns) throw std::invalid_argument("the time limit of a run must be positive");
    throw_if_interrupted();
    unsigned long run = is_subreaper() ? next_run_number() : 0;
    Command command(launch.program, launch.arguments);
    Environment environment(launch.clean_environment ? nullptr : environ, launch.environment, run);

    Fd in = open_input(launch.stdin_path);
    Capture out({launch.capture_limit, launch.stdout_kept, launch.stdout_expected});
    Capture err({launch.capture_limit, launch.capture_limit, 0});
    Fd discarded(launch.discard_stdout ? open("/dev/null", O_WRONLY | O_CLOEXEC) : -1);
    if (launch.discard_stdout && discarded.get() < 0) fail("cannot open /dev/null");
    auto [report_read, report_write] = make_pipe();

    ChildPlan plan{in.get(),
                   launch.discard_stdout ? discarded.get() : out.write_fd(),
                   err.write_fd(),
                   report_write.get(),
                   getpid(),
                   run != 0,
                   launch.working_directory.empty() ? nullptr : launch.working_directory.c_str(),
                   &command,
                   environment.envp(),
                   launch.function ? &launch.function : nullptr};
    std::shared_lock starting(strays::start_lock());
    SignalsBlocked blocked;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = start_child(plan);
    if (pid < 0) fail("fork");
    ProcessGroup group(pid, run);
    blocked.restore();
    starting.unlock();
    // Closed here, so that the pipes reach end of file once the child's side is gone.
    out.close_write_end();
    err.close_write_end();
    report_write.reset();

    Ending ending = watch(group, out, err, start, launch.timeout);
    // The handler kills the groups before it wakes the loop, so a run can see its child
    // killed first; the signal is recorded before either.
    if (ending == Ending::interrupted || interruption_signal() != 0) throw Interrupted(interruption_signal());
    ProcessResult result;
    int status = group.end(ending == Ending::exited);
    result.left_processes = group.left_processes();
    // Only now, with nothing of the group left to hold the pipes open, is all of it there.
    out.drain();
    err.drain();

    int start_error = 0;
    if (read(report_read.get(), &start_error, sizeof start_error) == sizeof start_error) {
        errno = start_error;
        fail("cannot start " + launch.program);
    }
    result.ending = ending_of(status, ending, launch, out, err);
    result.out_same_as_reference =
        !launch.discard_stdout && launch.stdout_reference && out.holds(*launch.stdout_reference);
    if (!launch.discard_stdout && !result.out_same_as_reference) result.out = out.take();
    result.err = err.take();
    return result;
}

}  // namespace qel
