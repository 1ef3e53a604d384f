// Arrays: a header that knows the count and the element size, then the elements.
#include "array_header.h"
#include "checks.h"
#include "export.h"
#include "failure.h"
#include "storage.h"

// Makes an array as one block, header before elements, and gives out an element's address only
// once handle, index and element size are checked.
extern "C" QEL_EXPORT qel_array qel_array_alloc(size_t element_size, int32_t count) {
    qelrt_check_running("qel_array_alloc");
    qelrt_check_array_shape(element_size, count);
    std::size_t bytes = 0;
    void *storage = nullptr;
    // An overflowing size leaves storage null and so ends as out of memory; the cast needs count
    // already checked as not negative.
    if (!__builtin_mul_overflow(element_size, static_cast<std::size_t>(count), &bytes) &&
        !__builtin_add_overflow(bytes, sizeof(qel_array_header), &bytes)) {
        storage = qelrt_allocate(bytes, BlockKind::array);
    }
    if (storage == nullptr) {
        qel_runtime_error("qel_array_alloc: out of memory for %d elements of %zu bytes", count, element_size);
    }
    auto *array = static_cast<qel_array>(storage);
    *array = {count, element_size};
    return array;
}

// Index 3 of 4-byte elements lies 12 bytes past the header; -1, compared as unsigned, is out of
// range.
extern "C" QEL_EXPORT void *qel_array_sub(qel_array array, int32_t index, size_t element_size) {
    return qelrt_checked_element("qel_array_sub", array, index, element_size);
}
