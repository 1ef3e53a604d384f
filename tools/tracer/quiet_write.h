// write(2) that never raises SIGPIPE: the tracer's own writes (the trace, its reports,
// its messages) go to pipes whose readers may leave, and a signal from them would end
// the traced program where the untraced one runs on.  Async-signal-safe.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace qel {

// As write(2), with EPIPE as the only sign of a reader gone.
ssize_t write_without_sigpipe(int fd, const void *bytes, std::size_t length);

}  // namespace qel
