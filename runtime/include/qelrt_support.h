/* What libqelrt offers the console and text libraries of this runtime besides the
 * operations that programs call: the one failure path, storage for the strings they
 * make, and checked access to an array's elements. */
#ifndef QELRT_SUPPORT_H
#define QELRT_SUPPORT_H

#include "qelrt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Flushes standard output, writes "runtime error: " and the formatted text as one
 * line on standard error and exits with QEL_EXIT_RUNTIME_ERROR. */
__attribute__((noreturn, format(printf, 1, 2))) void qel_runtime_error(const char *format, ...);

/* A new string of length bytes, zero-filled, its terminator included, kept for the
 * whole run; a length that cannot be had is a runtime error reported for caller. */
char *qel_string_alloc(size_t length, const char *caller);

/* The elements of an array whose elements are element_size bytes, and their count in
 * *count; a null or foreign handle, or another element size, is a runtime error
 * reported for caller. */
void *qel_array_elements(qel_array array, size_t element_size, int32_t *count, const char *caller);

#ifdef __cplusplus
}
#endif

#endif
