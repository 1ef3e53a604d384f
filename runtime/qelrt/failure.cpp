// The one way a run ends inside the runtime: flush what the program printed, write one
// line on standard error, exit with the status of the class of failure.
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
    std::fflush(stdout);
    std::fprintf(stderr, "%s%s\n", prefix, message != nullptr ? message : "(no message)");
    end_run(status);
}

}  // namespace

extern "C" QEL_EXPORT void qel_runtime_error(const char *format, ...) {
    std::fflush(stdout);
    std::fputs("runtime error: ", stderr);
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    end_run(QEL_EXIT_RUNTIME_ERROR);
}

extern "C" QEL_EXPORT void qel_abort(const char *message) {
    fail_with_message(QEL_EXIT_ASSERTION, "failed assertion: ", message);
}

extern "C" QEL_EXPORT void qel_error(qel_string message) {
    fail_with_message(QEL_EXIT_ERROR_CALL, "error: ", message);
}
