#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char **environ;

namespace qel {

namespace {

// A file descriptor that closes itself.
class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }
    void reset() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

[[noreturn]] void fail(const std::string &what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

std::vector<std::string> environment_for(const ProcessSpec &launch) {
    std::map<std::string, std::string> variables;
    for (char **entry = environ; !launch.clean_environment && *entry != nullptr; ++entry) {
        std::string text = *entry;
        auto equals = text.find('=');
        if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto &[name, value] : launch.environment) {
        if (value) {
            variables[name] = *value;
        } else {
            variables.erase(name);
        }
    }
    std::vector<std::string> result;
    for (const auto &[name, value] : variables) result.push_back(name + "=" + value);
    return result;
}

std::vector<char *> pointers_to(std::vector<std::string> &strings) {
    std::vector<char *> pointers;
    for (auto &s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::string read_all(int fd) {
    std::string text;
    char buffer[65536];
    lseek(fd, 0, SEEK_SET);
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void start_child(const ProcessSpec &launch, int in, int out, int err, int report, char **argv,
                              char **envp) {
    setpgid(0, 0);
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        (!launch.working_directory.empty() && chdir(launch.working_directory.c_str()) < 0)) {
        int error = errno;
        (void)!write(report, &error, sizeof error);
        _exit(127);
    }
    execvpe(argv[0], argv, envp);
    int error = errno;
    (void)!write(report, &error, sizeof error);
    _exit(127);
}

// Waits for the child, or kills its process group when the time is up.
bool wait_within(pid_t pid, std::chrono::milliseconds timeout) {
    Fd pidfd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    if (pidfd.get() < 0) fail("pidfd_open");
    pollfd watch{pidfd.get(), POLLIN, 0};
    int ready;
    do {
        ready = poll(&watch, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) {
        kill(-pid, SIGKILL);
        return false;
    }
    return true;
}

}  // namespace

std::string ProcessResult::how_it_ended() const {
    if (timed_out) return "timed out";
    if (exited) return "exit status " + std::to_string(exit_status);
    return "killed by signal " + std::to_string(signal) + " (" + strsignal(signal) + ")";
}

ProcessResult run_process(const ProcessSpec &launch) {
    std::vector<std::string> argv_strings{launch.program};
    argv_strings.insert(argv_strings.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<std::string> env_strings = environment_for(launch);
    std::vector<char *> argv = pointers_to(argv_strings);
    std::vector<char *> envp = pointers_to(env_strings);

    const std::string input = launch.stdin_path.empty() ? "/dev/null" : launch.stdin_path;
    Fd in(open(input.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) fail("cannot open " + input);
    Fd out(launch.discard_stdout ? open("/dev/null", O_WRONLY | O_CLOEXEC)
                                 : memfd_create("stdout", MFD_CLOEXEC));
    Fd err(memfd_create("stderr", MFD_CLOEXEC));
    if (out.get() < 0 || err.get() < 0) fail("memfd_create");
    int report_pipe[2];
    if (pipe2(report_pipe, O_CLOEXEC) < 0) fail("pipe2");
    Fd report_read(report_pipe[0]);
    Fd report_write(report_pipe[1]);

    pid_t pid = fork();
    if (pid < 0) fail("fork");
    if (pid == 0)
        start_child(launch, in.get(), out.get(), err.get(), report_write.get(), argv.data(), envp.data());

    report_write.reset();  // so that the read below sees end of file once the child has exec'd

    ProcessResult result;
    result.timed_out = !wait_within(pid, launch.timeout);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.peak_rss_kib = usage.ru_maxrss;
    int start_error = 0;
    if (read(report_read.get(), &start_error, sizeof start_error) == sizeof start_error) {
        errno = start_error;
        fail("cannot start " + launch.program);
    }
    result.exited = WIFEXITED(status);
    result.exit_status = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (!launch.discard_stdout) result.out = read_all(out.get());
    result.err = read_all(err.get());
    return result;
}

}  // namespace qel
