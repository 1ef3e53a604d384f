// Reading another part of this process's memory without risking a fault: the kernel
// copies the bytes, and reports memory that cannot be read instead of raising a signal.
// It copies with process_vm_readv from this process, or, where the system lacks that call
// (qemu-user) or forbids it (a seccomp filter), by writing into a pipe and reading back.
// Every call goes through syscall(), so a library that compiles this in binds one C
// library symbol for it.  Nothing here allocates; the functions are hidden in each
// library that compiles them in.
#pragma once

#include <stddef.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#pragma GCC visibility push(hidden)

// A pipe to copy through: both ends above the standard streams, close-on-exec and
// non-blocking.
struct qel_copy_pipe {
    int read_end;
    int write_end;
};

// Whether process_vm_readv copies from this process.
bool qel_process_vm_readv_works(void);

// Opens a pipe to copy through; false, with both ends -1, when none can be had.
bool qel_copy_pipe_open(struct qel_copy_pipe *pipe);
void qel_copy_pipe_close(struct qel_copy_pipe *pipe);

// Called with each part of a string as it is read, the last one ending before the NUL.
typedef void qel_string_part_handler(const char *part, size_t length, void *context);

// Whether the bytes from string up to its NUL can all be read, copied through pipe or, when
// pipe is null, by process_vm_readv.  Each part read is handed to on_part (when not null)
// with context; a string that turns out unreadable may have handed some parts already.
bool qel_read_string(const struct qel_copy_pipe *pipe, const char *string, qel_string_part_handler *on_part,
                     void *context);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif
