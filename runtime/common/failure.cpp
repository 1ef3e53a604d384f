// Every stream is flushed first, so that the program's output comes out before the
// message, and a result file holds exactly what the harness handed it.  The line then
// goes straight to file descriptor 2.  Neither names a stdio stream object (stdout,
// stderr), so this routine costs no program a lookup of one at start-up.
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
