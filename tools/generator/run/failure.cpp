/*
 * Formats the message into one fixed buffer and writes it in a single call.
 */
#include "failure.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace qelgen_run {

void fail(int status, const char *format, ...) {
    char line[512];
    int prefix = std::snprintf(line, sizeof line, "qelgen-run: ");
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(line + prefix, sizeof line - prefix - 1, format, arguments);
    va_end(arguments);
    size_t end = static_cast<size_t>(prefix) + (length < 0 ? 0 : static_cast<size_t>(length));
    // vsnprintf returns the length before cutting: 600 would put end at 612, so it is brought back
    // to 510, leaving room for the line end.
    if (end > sizeof line - 2) end = sizeof line - 2;
    line[end] = '\n';
    std::fflush(nullptr);
    (void)!write(STDERR_FILENO, line, end + 1);
    std::exit(status);
}

}  // namespace qelgen_run
