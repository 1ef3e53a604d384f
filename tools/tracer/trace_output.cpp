#include "trace_output.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kept_descriptor.h"
#include "own_descriptor.h"
#include "quiet_write.h"
#include "report_channel.h"
#include "trace_variables.h"

namespace qel::trace_output {

namespace {

// The trace's file, when it goes to one; else standard error, which is the program's.
KeptDescriptor trace_file;
bool trace_to_file = false;
KeptDescriptor report_pipe;
char trace_path[PATH_MAX] = "standard error";
pid_t first_process = 0;  // 0: this process was started by a traced one
bool any_call_traced = false;
bool write_has_failed = false;
volatile sig_atomic_t call_in_progress = 0;

void write_raw(int fd, const char *bytes, std::size_t length) {
    (void)write_without_sigpipe(fd, bytes, length);
}

void write_text(int fd, const char *text) { write_raw(fd, text, std::strlen(text)); }

void report(char fact) {
    int fd = report_pipe.get();
    if (fd >= 0) write_raw(fd, &fact, 1);
}

const char *reason_for(int error) {
    return error == ESTALE ? "its path names another file now" : strerrordesc_np(error);
}

// Said once: later writes would only fail the same way, and the trace is incomplete
// from here on whatever follows.
void report_failure(const char *what_failed, int error) {
    if (write_has_failed) return;
    write_has_failed = true;
    report(trace_report::write_failed);
    if (!trace_to_file) return;  // the message would go where writing just failed
    write_text(STDERR_FILENO, "qeltrace: cannot ");
    write_text(STDERR_FILENO, what_failed);
    write_text(STDERR_FILENO, trace_path);
    write_text(STDERR_FILENO, ": ");
    write_text(STDERR_FILENO, reason_for(error));
    write_text(STDERR_FILENO, "\n");
}

void write_trace(const char *bytes, std::size_t length) {
    if (write_has_failed) return;
    int fd = trace_to_file ? trace_file.get() : STDERR_FILENO;
    if (fd < 0) {
        report_failure("write the trace to ", errno);
        return;
    }
    while (length > 0) {
        ssize_t written = write_without_sigpipe(fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            report_failure("write the trace to ", written < 0 ? errno : ENOSPC);
            return;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

// The pipe qeltrace reads, if it set one up: the descriptor named, while it is still
// that pipe (a program may have closed it and opened something else there), which
// stays open across exec for the traced programs this one starts; and the path by
// which a process that lost it opens the pipe again.
void open_report_channel() {
    const char *named = std::getenv(trace_variables::report_descriptor);
    if (named == nullptr) return;
    char *rest = nullptr;
    long fd = std::strtol(named, &rest, 10);
    if (*rest != ':') return;
    FileIdentity pipe{static_cast<ino_t>(std::strtoull(rest + 1, nullptr, 10)), S_IFIFO, 0, true};
    const char *again = std::getenv(trace_variables::report_path);
    bool usable = fd > STDERR_FILENO && fd <= INT_MAX;
    // Not blocking: with qeltrace gone, an open of its pipe would wait for a reader.
    report_pipe.keep(usable ? static_cast<int>(fd) : -1, pipe, again != nullptr ? again : "",
                     O_WRONLY | O_NONBLOCK);
}

// The lines of the first traced process stay unmarked.  A process that runs the
// program under it (valgrind, qemu-user, a wrapper) makes no traced call: it claims to
// be the first only once it makes one, and the same process after an exec is still the
// first.
void learn_first_process() {
    const char *first = std::getenv(trace_variables::first_process);
    if (first == nullptr || std::atol(first) == getpid()) first_process = getpid();
}

// Whether the trace is this process's to empty: no traced process of the run, nor
// qeltrace, has begun it.  From here on it is begun for every process this one starts.
bool begin_trace() {
    if (std::getenv(trace_variables::trace_begun) != nullptr) return false;
    setenv(trace_variables::trace_begun, "1", 1);
    return true;
}

void claim_first_process() {
    if (first_process != getpid() || std::getenv(trace_variables::first_process) != nullptr) return;
    setenv(trace_variables::first_process, std::to_string(first_process).c_str(), 1);
}

// A line of any process but the first begins with its pid, so that the lines of
// several processes in one trace can be told apart.  A forked child shares the first
// process's state, so the pid is asked each time.
std::string process_mark() {
    pid_t self = getpid();
    if (self == first_process) return "";
    return "[pid " + std::to_string(self) + "] ";
}

}  // namespace

void open() {
    open_report_channel();
    report(trace_report::tracer_loaded);
    learn_first_process();
    const char *path = std::getenv(trace_variables::trace_file);
    if (path == nullptr) return;
    int truncate = begin_trace() ? O_TRUNC : 0;
    std::strncpy(trace_path, path, sizeof trace_path - 1);
    trace_to_file = true;
    int fd = above_standard_streams(::open(path, O_WRONLY | O_CREAT | O_APPEND | truncate | O_CLOEXEC, 0666));
    FileIdentity file;
    if (fd < 0 || !identity_of(fd, file)) {
        report_failure("open the trace file ", errno);
        _exit(trace_report::trace_failure_status);
    }
    trace_file.keep(fd, file, path, O_WRONLY | O_APPEND);
}

void begin_call(std::string_view call) {
    if (!any_call_traced) {
        report(trace_report::call_traced);
        claim_first_process();
    }
    any_call_traced = true;
    std::string line = process_mark();
    line += call;
    write_trace(line.data(), line.size());
    call_in_progress = 1;
}

void end_call(std::string_view tail) {
    call_in_progress = 0;
    std::string rest(tail);
    rest += '\n';
    write_trace(rest.data(), rest.size());
}

void end_interrupted_call(const char *tail, std::size_t length) {
    if (!call_in_progress) return;
    call_in_progress = 0;
    write_trace(tail, length);
    write_trace("\n", 1);
}

}  // namespace qel::trace_output
