/* libqelrt: runtime start and stop, division, allocation, element addressing,
 * dereference, failed assertions and error calls.  Compiles as C and as C++. */
#ifndef QELRT_H
#define QELRT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A string: the address of NUL-terminated bytes.  Literals are passed as they are. */
typedef const char *qel_string;

/* An array, made by qel_array_alloc and reached only through qel_array_sub. */
typedef struct qel_array_header *qel_array;

void qel_runtime_init(void);
void qel_runtime_cleanup(void);

int32_t qel_idiv(int32_t dividend, int32_t divisor);
int32_t qel_imod(int32_t dividend, int32_t divisor);

void *qel_alloc(size_t size);
qel_array qel_array_alloc(size_t element_size, int32_t count);
void *qel_array_sub(qel_array array, int32_t index, size_t element_size);
void *qel_deref(void *address);

const char *qel_string_tocstr(qel_string string);

/* Both end the run in our runtime; callers must not assume so of every runtime. */
void qel_abort(const char *message);
void qel_error(qel_string message);

/* Wrapping int arithmetic: computed in unsigned arithmetic, so overflow is defined. */
static inline int32_t qel_add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
static inline int32_t qel_sub(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
static inline int32_t qel_mul(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }

#ifdef __cplusplus
}
#endif

#endif
