// The tool's own standard streams.  A stream closed when the tool starts is given
// /dev/null, so that no file or pipe the tool opens later takes its number and receives
// what was meant for the stream.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace qel {

// Returns whether standard output was open.
inline bool hold_standard_streams() {
    bool output_open = true;
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0) continue;
        if (fd == 1) output_open = false;
        int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
    return output_open;
}

}  // namespace qel
