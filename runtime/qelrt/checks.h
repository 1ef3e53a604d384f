// Every check that libqelrt makes of what it is handed, in one place.  Each names the
// operation in its message, with the value it rejects, and ends the run when it fails.
// The common case of each is inline; what reports a failure is not.
#pragma once

#include <cstddef>
#include <cstdint>

#include "array_header.h"
#include "literals.h"
#include "qelrt.h"
#include "storage.h"

[[noreturn, gnu::cold, gnu::noinline]] void qelrt_fail_not_running(const char *operation);
[[noreturn, gnu::cold, gnu::noinline]] void qelrt_fail_array(const char *operation, qel_array array,
                                                             std::size_t element_size);
[[noreturn, gnu::cold, gnu::noinline]] void qelrt_fail_index(const char *operation, qel_array array,
                                                             std::int32_t index);

// The runtime has been started and not yet stopped.
inline void qelrt_check_running(const char *operation) {
    if (!qelrt_running()) qelrt_fail_not_running(operation);
}

// divisor is not 0.
void qelrt_check_divisor(const char *operation, std::int32_t dividend, std::int32_t divisor);

// array is an array this run made and still holds, of elements of element_size bytes.
inline qel_array qelrt_check_array(const char *operation, qel_array array, std::size_t element_size) {
    if (!qelrt_running() || !qelrt_is_block_start(array, BlockKind::array) ||
        element_size != array->element_size) {
        qelrt_fail_array(operation, array, element_size);
    }
    return array;
}

// index is from 0 to the array's count minus 1.
inline void qelrt_check_index(const char *operation, qel_array array, std::int32_t index) {
    if (index < 0 || index >= array->count) qelrt_fail_index(operation, array, index);
}

[[gnu::noinline]] void *qelrt_check_address_slowly(const char *operation, void *address);

// address lies inside a live record, string or array's elements.
inline void *qelrt_check_address(const char *operation, void *address) {
    if (qelrt_block_holds(qelrt_storage.recent_dereferenced[0], address) ||
        qelrt_block_holds(qelrt_storage.recent_dereferenced[1], address)) {
        return address;
    }
    return qelrt_check_address_slowly(operation, address);
}

[[gnu::noinline]] const char *qelrt_check_string_slowly(const char *operation, const char *string);

// string is a literal, with a NUL inside its read-only segment, or lies in live storage.
// A string in the last literal's segment or in the last block found needs no more.
inline const char *qelrt_check_string(const char *operation, const char *string) {
    if (qelrt_running() &&
        (qelrt_is_recent_literal(string) || qelrt_block_holds(qelrt_storage.last_found, string))) {
        return string;
    }
    return qelrt_check_string_slowly(operation, string);
}
