#include "fault_free_read.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t chunk_size = 4096;  // the smallest page size: a chunk never spans two pages

// The end of the chunk that starts at `at`: the next page boundary.
std::size_t chunk_at(std::uintptr_t at) { return chunk_size - at % chunk_size; }

long copied_by_process_vm_readv(long pid, void *to, const void *from, std::size_t size) {
    iovec local{to, size};
    iovec remote{const_cast<void *>(from), size};
    return syscall(SYS_process_vm_readv, pid, &local, 1L, &remote, 1L, 0L);
}

// A copy that fails says either that the bytes cannot be read or that the system refuses
// the call (ENOSYS, EPERM from a seccomp filter).  Copying a byte that can be read tells
// the two apart without errno, which would cost the runtime another C library symbol.
qel_read_end copy_by_process_vm_readv(long pid, void *to, const void *from, std::size_t size) {
    long copied = copied_by_process_vm_readv(pid, to, from, size);
    if (copied == static_cast<long>(size)) return qel_read_whole;
    char readable = 0, copy;
    if (copied < 0 && copied_by_process_vm_readv(pid, &copy, &readable, 1) != 1) return qel_read_refused;
    return qel_read_unreadable;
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

// Where the first zero byte of bytes lies, or size when there is none.  Eight bytes at a
// time: bytes is aligned to 8, as every chunk is.
std::size_t before_nul(const char *bytes, std::size_t size) {
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    std::size_t at = 0;
    for (; size - at >= 8; at += 8) {
        std::uint64_t word;
        __builtin_memcpy(&word, bytes + at, sizeof word);
        if (((word - ones) & ~word & highs) != 0) break;  // a zero among them
    }
    while (at < size && bytes[at] != '\0') ++at;
    return at;
}

// Reads chunk after chunk, each by copy, until one holds the NUL.
template <typename Copy>
qel_read_end read_by_chunks(const char *string, qel_string_part_handler *on_part, void *context, Copy copy) {
    alignas(8) char chunk[chunk_size];
    auto at = reinterpret_cast<std::uintptr_t>(string);
    for (;;) {
        std::size_t size = chunk_at(at);
        if (qel_read_end end = copy(chunk, reinterpret_cast<const void *>(at), size); end != qel_read_whole)
            return end;
        std::size_t length = before_nul(chunk, size);
        if (on_part != nullptr) on_part(chunk, length, context);
        if (length < size) return qel_read_whole;
        at += size;
    }
}

// A futex wait on word for a value, with no time to wait: the kernel's own result, 0 or
// minus the error, read without errno where the machine allows (errno would cost the
// library one more C library symbol, see copy_by_process_vm_readv).
long futex_wait_result(std::uint32_t *word, std::uint32_t value) {
    timespec no_time{0, 0};
#if defined(__x86_64__)
    register long timeout asm("r10") = reinterpret_cast<long>(&no_time);
    long result;
    asm volatile("syscall"
                 : "=a"(result)
                 : "0"(static_cast<long>(SYS_futex)), "D"(word), "S"(static_cast<long>(FUTEX_WAIT_PRIVATE)),
                   "d"(static_cast<long>(value)), "r"(timeout)
                 : "rcx", "r11", "memory");
    return result;
#elif defined(__aarch64__)
    register long number asm("x8") = SYS_futex;
    register long result asm("x0") = reinterpret_cast<long>(word);
    register long operation asm("x1") = FUTEX_WAIT_PRIVATE;
    register long expected asm("x2") = value;
    register long timeout asm("x3") = reinterpret_cast<long>(&no_time);
    asm volatile("svc 0"
                 : "+r"(result)
                 : "r"(number), "r"(operation), "r"(expected), "r"(timeout)
                 : "memory");
    return result;
#else
    // Elsewhere through syscall() and errno (32-bit ARM: Thumb code keeps its frame in the
    // register that would name the call).
    long result = syscall(SYS_futex, word, static_cast<long>(FUTEX_WAIT_PRIVATE), static_cast<long>(value),
                          &no_time, nullptr, 0L);
    return result == 0 ? 0 : -errno;
#endif
}

// Whether the page that holds address can be read.  The futex wait compares the page's
// first word with a value and returns at once: EAGAIN when they differ, ETIMEDOUT (no time
// to wait) when they are equal, EFAULT when the word cannot be read.
qel_read_end page_readable(std::uintptr_t address) {
    auto *word = reinterpret_cast<std::uint32_t *>(address - address % chunk_size);
    long result = futex_wait_result(word, 0x514c4552u);
    if (result == 0 || result == -EAGAIN || result == -ETIMEDOUT || result == -EINTR) return qel_read_whole;
    return result == -EFAULT ? qel_read_unreadable : qel_read_refused;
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

// Where qel_this_process keeps the pid; null until the first call, and where no page
// can be had or marked.
long *kept_pid = nullptr;
bool kept_pid_tried = false;

// Mapped and marked through syscall(), as everything here: mmap and madvise would be
// two more C library symbols for a library that compiles this in.
#ifdef SYS_mmap2
constexpr long map_call = SYS_mmap2;  // where mmap's own call takes no offset in bytes (32-bit ARM)
#else
constexpr long map_call = SYS_mmap;
#endif

long *page_emptied_in_children() {
    constexpr long size = chunk_size;
    long page = syscall(map_call, nullptr, size, static_cast<long>(PROT_READ | PROT_WRITE),
                        static_cast<long>(MAP_PRIVATE | MAP_ANONYMOUS), -1L, 0L);
    if (page == -1) return nullptr;
    if (syscall(SYS_madvise, page, size, static_cast<long>(MADV_WIPEONFORK)) == 0)
        return reinterpret_cast<long *>(page);
    syscall(SYS_munmap, page, size);
    return nullptr;
}

}  // namespace

long qel_this_process(void) {
    if (kept_pid != nullptr && *kept_pid != 0) return *kept_pid;
    if (!kept_pid_tried) {
        kept_pid_tried = true;
        kept_pid = page_emptied_in_children();
    }
    long pid = syscall(SYS_getpid);
    if (kept_pid != nullptr) *kept_pid = pid;
    return pid;
}

bool qel_process_vm_readv_works(void) {
    char probe = 0, copied = 1;
    return copy_by_process_vm_readv(syscall(SYS_getpid), &copied, &probe, 1) == qel_read_whole && copied == 0;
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

qel_read_end qel_read_string_from(long pid, const char *string, qel_string_part_handler *on_part,
                                  void *context) {
    return read_by_chunks(string, on_part, context, [pid](void *to, const void *from, std::size_t size) {
        return copy_by_process_vm_readv(pid, to, from, size);
    });
}

bool qel_read_string(const qel_copy_pipe *pipe, const char *string, qel_string_part_handler *on_part,
                     void *context) {
    if (pipe == nullptr)
        return qel_read_string_from(syscall(SYS_getpid), string, on_part, context) == qel_read_whole;
    qel_read_end end =
        read_by_chunks(string, on_part, context, [pipe](void *to, const void *from, std::size_t size) {
            return copy_through_pipe(*pipe, to, from, size) ? qel_read_whole : qel_read_unreadable;
        });
    return end == qel_read_whole;
}

qel_read_end qel_read_string_in_place(const char *string, qel_string_part_handler *on_part, void *context) {
    auto at = reinterpret_cast<std::uintptr_t>(string);
    for (;;) {
        if (qel_read_end end = page_readable(at); end != qel_read_whole) return end;
        const char *part = reinterpret_cast<const char *>(at);
        std::size_t size = chunk_at(at), length = 0;
        while (length < size && part[length] != '\0') ++length;
        if (on_part != nullptr) on_part(part, length, context);
        if (length < size) return qel_read_whole;
        at += size;
    }
}
