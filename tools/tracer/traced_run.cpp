#include "traced_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "report_channel.h"

namespace qel {

namespace {

class Pipe {
  public:
    Pipe() {
        if (pipe2(ends_, O_CLOEXEC) < 0) throw std::runtime_error("pipe2");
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

// In the child, between fork and exec.  The report pipe's write end is kept open
// across exec; the start pipe's closes with it, so its reader sees end of file.
[[noreturn]] void start_program(std::vector<char *> &argv, int report, int start) {
    fcntl(report, F_SETFD, 0);
    execvp(argv[0], argv.data());
    int error = errno;
    (void)!write(start, &error, sizeof error);
    _exit(127);
}

void read_reports(int fd, TracedRun &run) {
    fcntl(fd, F_SETFL, O_NONBLOCK);  // a child the program forked may hold the pipe open
    char facts[64];
    ssize_t count;
    while ((count = read(fd, facts, sizeof facts)) > 0) {
        for (ssize_t i = 0; i < count; ++i) {
            if (facts[i] == trace_report::call_traced) run.call_traced = true;
            if (facts[i] == trace_report::write_failed) run.write_failed = true;
        }
    }
}

// The terminal's interrupt and quit reach the program, which is in the same process
// group; qeltrace waits to report how it ended.
int wait_for(pid_t pid) {
    struct sigaction ignore {
    }, old_interrupt{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &old_interrupt);
    sigaction(SIGQUIT, &ignore, &old_quit);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    sigaction(SIGINT, &old_interrupt, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return status;
}

}  // namespace

TracedRun run_traced(const std::vector<std::string> &arguments) {
    std::vector<std::string> copies = arguments;
    std::vector<char *> argv;
    for (auto &argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    Pipe report, start;
    setenv(trace_report::descriptor_variable, std::to_string(report.write_end()).c_str(), 1);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) start_program(argv, report.write_end(), start.write_end());
    report.close_write();
    start.close_write();

    TracedRun run;
    int status = wait_for(pid);
    if (read(start.read_end(), &run.start_error, sizeof run.start_error) == sizeof run.start_error)
        return run;
    read_reports(report.read_end(), run);
    run.exited = WIFEXITED(status);
    run.exit_status = run.exited ? WEXITSTATUS(status) : 0;
    run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return run;
}

}  // namespace qel
