// Line input: the next line of standard input without its line end ("\n", or "\r\n"),
// as a string in the runtime's storage.
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "export.h"
#include "failure.h"
#include "memory_check.h"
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

// getline failed: at the end of input, on a read error, or for want of memory, which
// sets neither of the stream's flags.
[[noreturn]] void fail_read(char *line, std::size_t capacity, int error) {
    std::free(line);
    bool read_error = ferror_unlocked(stdin);
    bool end_of_input = feof_unlocked(stdin) && !read_error;
    if (!read_error && !end_of_input && error == ENOMEM) {
        qel_runtime_error("readline: out of memory reading a line of more than %zu bytes", capacity);
    }
    if (!end_of_input) {
        qel_runtime_error("readline: cannot read standard input: %s",
                          std::strerror(error != 0 ? error : EIO));
    }
    qel_runtime_error("readline: end of input");
}

// That the line's string can be had beside the line read (memory_check.h).
void check_memory_for_string(char *line, std::size_t size) {
    if (qel_memory_available(size)) return;
    std::free(line);
    qel_runtime_error("readline: out of memory for a string of %zu bytes", size);
}

}  // namespace

extern "C" QEL_EXPORT qel_string readline(void) {
    char *line = nullptr;
    std::size_t capacity = 0;
    ssize_t read = getline(&line, &capacity, stdin);  // errno is read only when this fails
    if (read < 0) fail_read(line, capacity, errno);
    std::size_t length = text_length(line, static_cast<std::size_t>(read));
    check_memory_for_string(line, length + 1);
    auto *text = static_cast<char *>(qel_alloc(length + 1));
    // Copies and looks for a NUL, which would cut the string short, in one pass.
    if (const void *after_nul = memccpy(text, line, '\0', length)) {
        std::size_t offset = static_cast<std::size_t>(static_cast<const char *>(after_nul) - text) - 1;
        std::free(line);
        qel_runtime_error("readline: NUL byte at offset %zu of the input line", offset);
    }
    std::free(line);
    text[length] = '\0';  // another libqelrt need not zero what it hands out
    return text;
}
