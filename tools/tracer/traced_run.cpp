#include "traced_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <string>

#include "own_descriptor.h"
#include "report_channel.h"
#include "strays.h"
#include "trace_variables.h"

namespace qel {

namespace {

class Pipe {
  public:
    Pipe() {
        if (pipe2(ends_, O_CLOEXEC) < 0)
            throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
        for (int &end : ends_) end = above_standard_streams(end);
        if (ends_[0] < 0 || ends_[1] < 0) {
            std::string reason = std::strerror(errno);
            close_read();
            close_write();
            throw std::runtime_error("pipe2: " + reason);
        }
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;
    ~Pipe() {
        close_read();
        close_write();
    }
    int read_end() const { return ends_[0]; }
    int write_end() const { return ends_[1]; }
    void close_read() { close_end(0); }
    void close_write() { close_end(1); }

  private:
    void close_end(int which) {
        if (ends_[which] >= 0) close(ends_[which]);
        ends_[which] = -1;
    }
    int ends_[2];
};

// The program's standard input, when qeltrace gives it one.
class Input {
  public:
    explicit Input(const std::string &path) {
        if (path.empty()) return;
        fd_ = above_standard_streams(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        if (fd_ < 0) throw std::runtime_error("cannot open its input " + path + ": " + std::strerror(errno));
    }
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;
    ~Input() {
        if (fd_ >= 0) close(fd_);
    }
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

struct sigaction sigpipe_of_program {};
bool sigpipe_changed = false;

// The signals that qeltrace passes on to end the program; one it was started with
// ignored (a shell's nohup, a background job) stays ignored, as it is in the program.
sigset_t stop_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal_number : {SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            sigaddset(&set, signal_number);
    }
    return set;
}

// In the child, between fork and exec: the signal mask and input are the program's;
// the report pipe's write end is kept open across exec; the start pipe's closes with
// it, so its reader sees end of file.
[[noreturn]] void start_program(std::vector<char *> &argv, const sigset_t &old_mask, int input, int report,
                                int start) {
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    if (sigpipe_changed) sigaction(SIGPIPE, &sigpipe_of_program, nullptr);
    if (input >= 0) dup2(input, STDIN_FILENO);
    fcntl(report, F_SETFD, 0);
    execvp(argv[0], argv.data());
    int error = errno;
    (void)!write(start, &error, sizeof error);
    _exit(127);
}

void read_reports(int fd, TracedRun &run) {
    fcntl(fd, F_SETFL, O_NONBLOCK);  // a child the program started may hold the pipe open
    char facts[64];
    ssize_t count;
    while ((count = read(fd, facts, sizeof facts)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            if (facts[i] == trace_report::tracer_loaded) run.tracer_loaded = true;
            if (facts[i] == trace_report::call_traced) run.call_traced = true;
            if (facts[i] == trace_report::write_failed) run.write_failed = true;
        }
    }
}

// Waits for the program with SIGCHLD and the stop signals blocked, taking each as it
// comes.  A stop signal is passed on to the program; if it still runs after the grace
// period (or a second stop signal comes), it is killed.  The terminal's interrupt and
// quit reach the program, which is in the same process group; qeltrace waits to
// report how it ended.
int wait_for(pid_t pid, const sigset_t &waited, TracedRun &run) {
    struct sigaction ignore {
    }, old_interrupt{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_interrupt);
    sigaction(SIGQUIT, &ignore, &old_quit);
    int status = 0;
    const timespec grace{stop_grace_seconds, 0};
    for (;;) {
        pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid || (ended < 0 && errno != EINTR)) break;
        bool in_grace = run.stopped_by != 0 && !run.killed;
        int caught = sigtimedwait(&waited, nullptr, in_grace ? &grace : nullptr);
        if (caught == SIGCHLD || (caught < 0 && errno == EINTR)) continue;
        if (caught > 0 && run.stopped_by == 0) {
            run.stopped_by = caught;
            kill(pid, caught);
        } else if (!run.killed) {
            run.killed = true;
            kill(pid, SIGKILL);
        }
    }
    sigaction(SIGINT, &old_interrupt, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return status;
}

// The report pipe for the library: "FD:INODE", and the path of its read end.
void name_report_pipe(const Pipe &pipe) {
    struct stat status {};
    fstat(pipe.write_end(), &status);
    std::string value = std::to_string(pipe.write_end()) + ":" + std::to_string(status.st_ino);
    setenv(trace_variables::report_descriptor, value.c_str(), 1);
    std::string again = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(pipe.read_end());
    setenv(trace_variables::report_path, again.c_str(), 1);
    unsetenv(trace_variables::first_process);  // the program is the first traced process
}

}  // namespace

void ignore_sigpipe_in_qeltrace() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigpipe_changed = sigaction(SIGPIPE, &ignore, &sigpipe_of_program) == 0;
}

TracedRun run_traced(const std::vector<std::string> &arguments, const std::string &stdin_path) {
    std::vector<std::string> copies = arguments;
    std::vector<char *> argv;
    for (auto &argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    Input input(stdin_path);
    Pipe report, start;
    name_report_pipe(report);

    become_subreaper();
    sigset_t waited = stop_signals(), old_mask;
    sigaddset(&waited, SIGCHLD);
    sigprocmask(SIG_BLOCK, &waited, &old_mask);
    pid_t pid = fork();
    if (pid < 0) {
        sigprocmask(SIG_SETMASK, &old_mask, nullptr);
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (pid == 0) start_program(argv, old_mask, input.fd(), report.write_end(), start.write_end());
    report.close_write();
    start.close_write();

    TracedRun run;
    int status = wait_for(pid, waited, run);
    // What the program started and left comes to qeltrace once its parent has ended, as
    // the runner's strays come to it; it ends with the run.
    run.left_running = end_strays();
    sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    if (read(start.read_end(), &run.start_error, sizeof run.start_error) == sizeof run.start_error)
        return run;
    read_reports(report.read_end(), run);
    run.exited = WIFEXITED(status);
    run.exit_status = run.exited ? WEXITSTATUS(status) : 0;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

}  // namespace qel
