// The kernel copies a page's bytes for us: process_vm_readv from our own process, or,
// where the system lacks it (qemu-user, some sandboxes), a write into a pipe and a read
// back.  Either fails with EFAULT on memory that cannot be read.  Every call goes
// through syscall(), so this costs the programs one C library symbol to bind.
#include "readable.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t chunk = 4096;  // the smallest page size: a chunk never spans two pages

enum class Copier { unknown, process_vm_readv, pipe };
Copier copier = Copier::unknown;

bool copy_by_process_vm_readv(void *to, const void *from, std::size_t size) {
    iovec local{to, size};
    iovec remote{const_cast<void *>(from), size};
    long pid = syscall(SYS_getpid);
    return syscall(SYS_process_vm_readv, pid, &local, 1L, &remote, 1L, 0L) == static_cast<long>(size);
}

bool copy_by_pipe(void *to, const void *from, std::size_t size) {
    int ends[2];
    if (syscall(SYS_pipe2, ends, O_CLOEXEC) != 0) return false;
    bool copied = syscall(SYS_write, ends[1], from, size) == static_cast<long>(size) &&
                  syscall(SYS_read, ends[0], to, size) == static_cast<long>(size);
    syscall(SYS_close, ends[0]);
    syscall(SYS_close, ends[1]);
    return copied;
}

bool process_vm_readv_works() {
    char probe = 0, copy = 1;
    return copy_by_process_vm_readv(&copy, &probe, 1) && copy == 0;
}

// Copies size bytes, all within one page; false when they cannot be read.
bool copy_without_fault(void *to, const void *from, std::size_t size) {
    if (copier == Copier::unknown)
        copier = process_vm_readv_works() ? Copier::process_vm_readv : Copier::pipe;
    if (copier == Copier::process_vm_readv) return copy_by_process_vm_readv(to, from, size);
    return copy_by_pipe(to, from, size);
}

}  // namespace

bool qelrt_is_readable_string(const char *string) {
    char bytes[chunk];
    auto at = reinterpret_cast<std::uintptr_t>(string);
    for (;;) {
        std::size_t size = chunk - at % chunk;
        if (!copy_without_fault(bytes, reinterpret_cast<const void *>(at), size)) return false;
        for (std::size_t i = 0; i < size; ++i)
            if (bytes[i] == '\0') return true;
        at += size;
    }
}
