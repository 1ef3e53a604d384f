// Line input: the next line of standard input without its line end ("\n", or "\r\n").
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "export.h"
#include "qelrt_support.h"
#include "qeltty.h"

namespace {

// The bytes of the line without its line end; a last line without one stands as it is.
std::size_t text_length(const char *line, std::size_t length) {
    if (length > 0 && line[length - 1] == '\n') {
        --length;
        if (length > 0 && line[length - 1] == '\r') {
            --length;
        }
    }
    return length;
}

[[noreturn]] void fail_read(char *line, int error) {
    std::free(line);
    if (error != 0) {
        qel_runtime_error("readline: cannot read standard input: %s", std::strerror(error));
    }
    qel_runtime_error("readline: end of input");
}

}  // namespace

extern "C" QEL_EXPORT qel_string readline(void) {
    char *line = nullptr;
    std::size_t capacity = 0;
    errno = 0;
    ssize_t read = getline(&line, &capacity, stdin);
    if (read < 0) {
        fail_read(line, std::ferror(stdin) ? (errno != 0 ? errno : EIO) : 0);
    }
    std::size_t length = text_length(line, static_cast<std::size_t>(read));
    char *text = qel_string_alloc(length, "readline");
    // Copies up to and including the first NUL, if any: a NUL would cut the string short.
    if (const void *after_nul = memccpy(text, line, '\0', length)) {
        std::size_t offset = static_cast<std::size_t>(static_cast<const char *>(after_nul) - text) - 1;
        std::free(line);
        qel_runtime_error("readline: NUL byte at offset %zu of the input line", offset);
    }
    std::free(line);
    return text;
}
