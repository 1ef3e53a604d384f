#include "readable_memory.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace qel::readable_memory {

namespace {

// The smallest page size: a chunk that ends at a multiple of it never spans two pages.
constexpr std::uintptr_t chunk_size = 4096;

// Where the kernel offers no process_vm_readv (qemu-user) or forbids it (a seccomp
// filter), bytes are copied through a pipe instead: write(2) from an unreadable
// address fails with EFAULT rather than raising a signal.
int pipe_ends[2] = {-1, -1};

bool copy_by_system_call(void *to, const void *from, std::size_t length) {
    iovec local{to, length};
    iovec remote{const_cast<void *>(from), length};
    return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(length);
}

bool copy_through_pipe(void *to, const void *from, std::size_t length) {
    if (write(pipe_ends[1], from, length) != static_cast<ssize_t>(length)) {
        char drain[chunk_size];
        while (read(pipe_ends[0], drain, sizeof drain) > 0) {
        }
        return false;
    }
    return read(pipe_ends[0], to, length) == static_cast<ssize_t>(length);
}

bool copy(void *to, const void *from, std::size_t length) {
    return pipe_ends[0] >= 0 ? copy_through_pipe(to, from, length) : copy_by_system_call(to, from, length);
}

// The pipe's ends above the standard streams, as the trace's descriptor is.
bool open_pipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) < 0) return false;
    for (int i = 0; i < 2; ++i) {
        pipe_ends[i] = ends[i] > STDERR_FILENO ? ends[i] : fcntl(ends[i], F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (pipe_ends[i] != ends[i]) close(ends[i]);
    }
    if (pipe_ends[0] >= 0 && pipe_ends[1] >= 0) return true;
    for (int &end : pipe_ends) {
        if (end >= 0) close(end);
        end = -1;
    }
    return false;
}

}  // namespace

void prepare() {
    char probe = 1, copied = 0;
    if (copy_by_system_call(&copied, &probe, 1)) return;
    open_pipe();
}

std::optional<StringBytes> read_string(const char *text, std::size_t kept) {
    StringBytes bytes;
    auto at = reinterpret_cast<std::uintptr_t>(text);
    char chunk[chunk_size];
    for (;;) {
        std::size_t length = chunk_size - at % chunk_size;
        if (!copy(chunk, reinterpret_cast<const void *>(at), length)) return std::nullopt;
        const void *nul = std::memchr(chunk, '\0', length);
        std::size_t before_nul = nul != nullptr ? static_cast<const char *>(nul) - chunk : length;
        if (bytes.kept.size() < kept)
            bytes.kept.append(chunk, std::min(before_nul, kept - bytes.kept.size()));
        bytes.length += before_nul;
        if (nul != nullptr) return bytes;
        at += length;
    }
}

}  // namespace qel::readable_memory
