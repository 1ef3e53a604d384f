// Reading another part of this process's memory without risking a fault: the kernel
// reads the bytes, and reports memory that cannot be read instead of raising a signal.
// It copies them with process_vm_readv from this process, or, where the system lacks that
// call (qemu-user) or forbids it (a seccomp filter), by writing into a pipe and reading
// back.  Where neither can be had (no descriptor is free), it asks the kernel whether
// each page can be read before reading it in place.  Every call goes through syscall(),
// so a library that compiles this in binds few C library symbols for it.  Nothing here
// allocates; the functions are hidden in each library that compiles them in.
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

// How a read of a string ended: every byte up to the NUL read, a byte that cannot be
// read met first, or the way of reading refused by the system (nothing learnt).
enum qel_read_end { qel_read_whole, qel_read_unreadable, qel_read_refused };

// Whether the bytes from string up to its NUL can all be read, copied through pipe or, when
// pipe is null, by process_vm_readv.  Each part read is handed to on_part (when not null)
// with context; a string that turns out unreadable may have handed some parts already.
bool qel_read_string(const struct qel_copy_pipe *pipe, const char *string, qel_string_part_handler *on_part,
                     void *context);

// This process's pid, read once and kept in a page that the kernel empties in the child of
// a fork, so that a child never copies from its parent (read each time where the kernel
// cannot mark a page so).
long qel_this_process(void);

// As qel_read_string by process_vm_readv, from pid, which the caller knows to be this
// process's own (qel_this_process).
enum qel_read_end qel_read_string_from(long pid, const char *string, qel_string_part_handler *on_part,
                                       void *context);

// As qel_read_string, with neither a descriptor nor process_vm_readv: before the bytes of
// a page are read in place, the kernel is asked whether that page can be read (a futex
// wait on its first word that never sleeps, which it answers with EFAULT for a page that
// cannot be).
enum qel_read_end qel_read_string_in_place(const char *string, qel_string_part_handler *on_part,
                                           void *context);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif
