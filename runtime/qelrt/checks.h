// Every check that libqelrt makes of what it is handed, in one place, each rule stated
// once.  A check's common case is an inline predicate; when that does not hold, the
// check's slow part asks each condition in turn and hands the first that fails, with
// the operation and the value, straight to the failure routine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "array_header.h"
#include "literals.h"
#include "qelrt.h"
#include "storage.h"

// What a string or a message is to the operation that was handed it ("the text").
struct ArgumentName {
    const char *operation;
    const char *argument;
};

[[noreturn, gnu::cold, gnu::noinline]] void qelrt_fail_not_running(const char *operation);

// The runtime has been started and not yet stopped.
inline void qelrt_check_running(const char *operation) {
    if (!qelrt_running()) qelrt_fail_not_running(operation);
}

// divisor is not 0.
void qelrt_check_divisor(const char *operation, std::int32_t dividend, std::int32_t divisor);

// The count qel_array_alloc is handed is not negative and the elements have a size.
void qelrt_check_array_shape(std::size_t element_size, std::int32_t count);

// array is an array this run made and still holds, of elements of element_size bytes.
qel_array qelrt_check_array(const char *operation, qel_array array, std::size_t element_size);

// index is from 0 to an array's count minus 1 (a count is never negative).
inline bool qelrt_index_in(std::int32_t count, std::int32_t index) {
    return static_cast<std::uint32_t>(index) < static_cast<std::uint32_t>(count);
}

// What the checks of an element find first: the array was accepted a moment ago, with
// that element size and an element at index.
inline bool qelrt_is_recent_element(const RecentArray &recent, qel_array array, std::int32_t index,
                                    std::size_t element_size) {
    return array == recent.array && element_size == recent.element_size &&
           qelrt_index_in(recent.count, index);
}

inline void *qelrt_element_of(qel_array array, std::int32_t index, std::size_t element_size) {
    return qelrt_elements_of(array) + static_cast<std::uint32_t>(index) * element_size;
}

[[gnu::noinline]] void *qelrt_checked_element_slowly(const char *operation, qel_array array,
                                                     std::int32_t index, std::size_t element_size);

// The address of an element, once the array and the index are checked.  A loop over an
// array reached a moment ago costs a few comparisons.
inline void *qelrt_checked_element(const char *operation, qel_array array, std::int32_t index,
                                   std::size_t element_size) {
    for (const RecentArray &recent : qelrt_storage.recent_arrays) {
        if (qelrt_is_recent_element(recent, array, index, element_size))
            return qelrt_element_of(array, index, element_size);
    }
    return qelrt_checked_element_slowly(operation, array, index, element_size);
}

[[gnu::noinline]] void *qelrt_check_address_slowly(const char *operation, void *address);

// address lies inside a live record, string or array's elements.  The blocks that
// addresses were taken in last come first: loops store through two at a time.
inline void *qelrt_check_address(const char *operation, void *address) {
    const Block *recent = qelrt_storage.recent_dereferenced;
    if (qelrt_block_holds(recent[0], address) || qelrt_block_holds(recent[1], address)) {
        return address;
    }
    return qelrt_check_address_slowly(operation, address);
}

// When one of our libraries has the string checked, the operation and argument that it
// checks for the program are named in a failure instead of name.
[[gnu::noinline]] const char *qelrt_check_string_slowly(ArgumentName name, const char *string);

// string is a literal, with a NUL inside its segment (read-only or writable) of a loaded
// object, or lies in live storage, or, while a console or text library of another
// implementation is loaded, can be read up to its NUL.  A string in the last literal's
// segment or in one of the last two blocks found needs no more.
inline const char *qelrt_check_string(ArgumentName name, const char *string) {
    if (qelrt_running() && (qelrt_is_recent_literal(string) || qelrt_in_recent_block(string))) {
        return string;
    }
    return qelrt_check_string_slowly(name, string);
}

// message is not null and can be read up to its NUL, wherever it lies.
const char *qelrt_check_message(ArgumentName name, const char *message);
