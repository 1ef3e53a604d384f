// Descriptors that qeltrace and the tracer open for themselves never take 0, 1 or 2,
// which are the program's streams: one opened while a stream is closed would otherwise
// receive what the program writes there, or be handed to the program as that stream.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qel {

// `fd` itself, or, when it is 0, 1 or 2, a copy above them (close-on-exec) in its
// place; -1 with errno set when there is none.  Async-signal-safe.
inline int above_standard_streams(int fd) {
    if (fd < 0 || fd > STDERR_FILENO) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int error = errno;
    close(fd);
    errno = error;
    return moved;
}

}  // namespace qel
