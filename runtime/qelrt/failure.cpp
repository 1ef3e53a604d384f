// The one way a run ends inside the runtime: flush what the program printed, write one
// line on standard error, exit with the status of the class of failure.
//
// The line goes straight to file descriptor 2 (standard error is unbuffered anyway), and
// every stream is flushed rather than stdout by name: that way this library needs no
// stdio stream object, whose lookup every program would pay for at start-up.
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "export.h"
#include "qelrt_support.h"

namespace {

[[noreturn]] void end_run(int status) {
    std::exit(status);  // exit flushes every stream, a result file included
}

[[noreturn]] void fail_with_message(int status, const char *prefix, const char *message) {
    std::fflush(nullptr);
    dprintf(STDERR_FILENO, "%s%s\n", prefix, message != nullptr ? message : "(no message)");
    end_run(status);
}

}  // namespace

extern "C" QEL_EXPORT void qel_runtime_error(const char *format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    fail_with_message(QEL_EXIT_RUNTIME_ERROR, "runtime error: ", text);
}

extern "C" QEL_EXPORT void qel_abort(const char *message) {
    fail_with_message(QEL_EXIT_ASSERTION, "failed assertion: ", message);
}

extern "C" QEL_EXPORT void qel_error(qel_string message) {
    fail_with_message(QEL_EXIT_ERROR_CALL, "error: ", message);
}
