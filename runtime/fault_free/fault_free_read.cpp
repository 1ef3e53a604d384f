#include "fault_free_read.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t chunk_size = 4096;  // the smallest page size: a chunk never spans two pages

bool copy_by_process_vm_readv(void *to, const void *from, std::size_t size) {
    iovec local{to, size};
    iovec remote{const_cast<void *>(from), size};
    long pid = syscall(SYS_getpid);
    return syscall(SYS_process_vm_readv, pid, &local, 1L, &remote, 1L, 0L) == static_cast<long>(size);
}

// A write that fails leaves nothing behind for the next copy to read back.
bool copy_through_pipe(const qel_copy_pipe &pipe, void *to, const void *from, std::size_t size) {
    if (syscall(SYS_write, pipe.write_end, from, size) != static_cast<long>(size)) {
        char drain[chunk_size];
        while (syscall(SYS_read, pipe.read_end, drain, sizeof drain) > 0) {
        }
        return false;
    }
    return syscall(SYS_read, pipe.read_end, to, size) == static_cast<long>(size);
}

bool copy(const qel_copy_pipe *pipe, void *to, const void *from, std::size_t size) {
    return pipe != nullptr ? copy_through_pipe(*pipe, to, from, size)
                           : copy_by_process_vm_readv(to, from, size);
}

// An end above the standard streams, so that a program started with one of them closed
// never has its output go into the pipe; -1 when it cannot be moved there.
int above_standard_streams(int end) {
    if (end > STDERR_FILENO) return end;
    int moved =
        static_cast<int>(syscall(SYS_fcntl, end, F_DUPFD_CLOEXEC, static_cast<long>(STDERR_FILENO + 1)));
    syscall(SYS_close, end);
    return moved;
}

void close_end(int &end) {
    if (end >= 0) syscall(SYS_close, end);
    end = -1;
}

}  // namespace

bool qel_process_vm_readv_works(void) {
    char probe = 0, copied = 1;
    return copy_by_process_vm_readv(&copied, &probe, 1) && copied == 0;
}

bool qel_copy_pipe_open(qel_copy_pipe *pipe) {
    int ends[2];
    *pipe = {-1, -1};
    if (syscall(SYS_pipe2, ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    *pipe = {above_standard_streams(ends[0]), above_standard_streams(ends[1])};
    if (pipe->read_end >= 0 && pipe->write_end >= 0) return true;
    qel_copy_pipe_close(pipe);
    return false;
}

void qel_copy_pipe_close(qel_copy_pipe *pipe) {
    close_end(pipe->read_end);
    close_end(pipe->write_end);
}

bool qel_read_string(const qel_copy_pipe *pipe, const char *string, qel_string_part_handler *on_part,
                     void *context) {
    char chunk[chunk_size];
    auto at = reinterpret_cast<std::uintptr_t>(string);
    for (;;) {
        std::size_t size = chunk_size - at % chunk_size;
        if (!copy(pipe, chunk, reinterpret_cast<const void *>(at), size)) return false;
        std::size_t before_nul = 0;
        while (before_nul < size && chunk[before_nul] != '\0') ++before_nul;
        if (on_part != nullptr) on_part(chunk, before_nul, context);
        if (before_nul < size) return true;
        at += size;
    }
}
