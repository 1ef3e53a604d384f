// The line goes straight to file descriptor 2 (standard error is unbuffered anyway), and
// every stream is flushed rather than stdout by name: that way the library needs no stdio
// stream object, whose lookup every program would pay for at start-up.  exit then closes
// every stream, so a result file holds exactly what was handed to it.
#include "failure.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void qel_fail(int status, const char *prefix, const char *message) {
    std::fflush(nullptr);
    dprintf(STDERR_FILENO, "%s%s\n", prefix, message);
    std::exit(status);
}

void qel_runtime_error(const char *format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    qel_fail(QEL_EXIT_RUNTIME_ERROR, "runtime error: ", text);
}
