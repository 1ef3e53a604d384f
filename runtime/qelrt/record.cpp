// Records, strings, dereference and the string-to-bytes conversion.
#include "export.h"
#include "qelrt_support.h"
#include "storage.h"

extern "C" QEL_EXPORT void *qel_alloc(size_t size) {
    void *record = qelrt_allocate_zeroed(size);
    // qel_runtime_error exits the process, so no caller receives null from here.
    if (record == nullptr) {
        qel_runtime_error("qel_alloc: out of memory for a record of %zu bytes", size);
    }
    return record;
}

extern "C" QEL_EXPORT char *qel_string_alloc(size_t length, const char *caller) {
    // The extra byte leaves room for the closing NUL, already zero; at SIZE_MAX, length + 1 would
    // wrap to 0 and yield a block far too small, so that length is reported as out of memory.
    void *text = length < SIZE_MAX ? qelrt_allocate_zeroed(length + 1) : nullptr;
    if (text == nullptr) {
        qel_runtime_error("%s: out of memory for a string of %zu bytes", caller, length);
    }
    return static_cast<char *>(text);
}

extern "C" QEL_EXPORT void *qel_deref(void *address) {
    if (address == nullptr) {
        qel_runtime_error("qel_deref: null address");
    }
    return address;
}

// The result is the argument itself, not a copy, so it shares the string's storage.
extern "C" QEL_EXPORT const char *qel_string_tocstr(qel_string string) {
    if (string == nullptr) {
        qel_runtime_error("qel_string_tocstr: null string");
    }
    return string;
}
