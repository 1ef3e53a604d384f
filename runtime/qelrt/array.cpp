// Arrays: a header that knows the count and the element size, then the elements.
#include <cstdint>

#include "export.h"
#include "qelrt_support.h"
#include "storage.h"

struct alignas(alignof(std::max_align_t)) qel_array_header {
    std::uint32_t magic;
    std::int32_t count;
    std::size_t element_size;
};

namespace {

constexpr std::uint32_t array_magic = 0x51454c41;  // "QELA" when read as bytes

unsigned char *elements_of(qel_array array) { return reinterpret_cast<unsigned char *>(array + 1); }

void check_array(qel_array array, std::size_t element_size, const char *caller) {
    if (array == nullptr) {
        qel_runtime_error("%s: null array", caller);
    }
    if (array->magic != array_magic) {
        qel_runtime_error("%s: not an array", caller);
    }
    if (element_size != array->element_size) {
        qel_runtime_error("%s: element size %zu does not match the array's element size %zu", caller,
                          element_size, array->element_size);
    }
}

}  // namespace

extern "C" QEL_EXPORT qel_array qel_array_alloc(size_t element_size, int32_t count) {
    if (count < 0) {
        qel_runtime_error("qel_array_alloc: negative array length %d", count);
    }
    if (element_size == 0) {
        qel_runtime_error("qel_array_alloc: element size 0");
    }
    std::size_t bytes = 0;
    void *storage = nullptr;
    if (!__builtin_mul_overflow(element_size, static_cast<std::size_t>(count), &bytes) &&
        !__builtin_add_overflow(bytes, sizeof(qel_array_header), &bytes)) {
        storage = qelrt_allocate_zeroed(bytes);
    }
    if (storage == nullptr) {
        qel_runtime_error("qel_array_alloc: out of memory for %d elements of %zu bytes", count, element_size);
    }
    auto *array = static_cast<qel_array>(storage);
    *array = {array_magic, count, element_size};
    return array;
}

extern "C" QEL_EXPORT void *qel_array_sub(qel_array array, int32_t index, size_t element_size) {
    check_array(array, element_size, "qel_array_sub");
    if (index < 0 || index >= array->count) {
        qel_runtime_error("qel_array_sub: index out of range [%d] with length %d", index, array->count);
    }
    return elements_of(array) + static_cast<std::size_t>(index) * element_size;
}

extern "C" QEL_EXPORT void *qel_array_elements(qel_array array, size_t element_size, int32_t *count,
                                               const char *caller) {
    check_array(array, element_size, caller);
    *count = array->count;
    return elements_of(array);
}
