#include "trace_output.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "report_channel.h"

namespace qel::trace_output {

namespace {

int trace_fd = STDERR_FILENO;
int report_fd = -1;
char trace_path[PATH_MAX] = "standard error";
bool any_call_traced = false;
bool write_has_failed = false;
volatile sig_atomic_t call_in_progress = 0;

void write_raw(int fd, const char *bytes, std::size_t length) { (void)!write(fd, bytes, length); }

void write_text(int fd, const char *text) { write_raw(fd, text, std::strlen(text)); }

void report(char fact) {
    if (report_fd >= 0) write_raw(report_fd, &fact, 1);
}

// Said once: later writes would only fail the same way, and the trace is incomplete
// from here on whatever follows.
void report_failure(const char *what_failed, int error) {
    if (write_has_failed) return;
    write_has_failed = true;
    report(trace_report::write_failed);
    if (trace_fd == STDERR_FILENO) return;  // the message would go where writing just failed
    write_text(STDERR_FILENO, "qeltrace: cannot ");
    write_text(STDERR_FILENO, what_failed);
    write_text(STDERR_FILENO, trace_path);
    write_text(STDERR_FILENO, ": ");
    write_text(STDERR_FILENO, strerrordesc_np(error));
    write_text(STDERR_FILENO, "\n");
}

void write_trace(const char *bytes, std::size_t length) {
    while (length > 0 && !write_has_failed) {
        ssize_t written = write(trace_fd, bytes, length);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            report_failure("write the trace to ", written < 0 ? errno : ENOSPC);
            return;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

// Descriptors 0 to 2 stay the program's: a trace opened while one of them is closed
// would otherwise receive what the program writes there.
int above_standard_streams(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    return moved;
}

// The pipe qeltrace reads, if it set one up; the variable goes, so that a program the
// traced one starts does not write to whatever that descriptor is in it.
void open_report_channel() {
    const char *named = std::getenv(trace_report::descriptor_variable);
    if (named == nullptr) return;
    int fd = std::atoi(named);
    unsetenv(trace_report::descriptor_variable);
    if (fd > STDERR_FILENO && fcntl(fd, F_SETFD, FD_CLOEXEC) == 0) report_fd = fd;
}

}  // namespace

void open() {
    open_report_channel();
    const char *path = std::getenv("QEL_TRACE_FILE");
    if (path == nullptr) return;
    std::strncpy(trace_path, path, sizeof trace_path - 1);
    trace_fd = above_standard_streams(::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (trace_fd < 0) {
        report_failure("open the trace file ", errno);
        _exit(trace_report::trace_failure_status);
    }
}

void begin_call(std::string_view call) {
    if (!any_call_traced) report(trace_report::call_traced);
    any_call_traced = true;
    write_trace(call.data(), call.size());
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
