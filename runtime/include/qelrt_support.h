/* What libqelrt offers the console and text libraries of this runtime besides the
 * operations that programs call: the one failure path and a checked array length. */
#ifndef QELRT_SUPPORT_H
#define QELRT_SUPPORT_H

#include "qelrt.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Flushes standard output, writes "runtime error: " and the formatted text as one
 * line on standard error and exits with QEL_EXIT_RUNTIME_ERROR. */
__attribute__((noreturn, format(printf, 1, 2))) void qel_runtime_error(const char *format, ...);

/* The element count of an array whose elements are element_size bytes; a null or
 * foreign handle, or another element size, is a runtime error reported for caller. */
int32_t qel_array_length(qel_array array, size_t element_size, const char *caller);

#ifdef __cplusplus
}
#endif

#endif
