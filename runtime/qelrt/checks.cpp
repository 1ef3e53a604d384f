#include "checks.h"

#include <cstring>

#include "array_header.h"
#include "failure.h"
#include "literals.h"
#include "storage.h"

void qelrt_check_running(const char *operation) {
    if (!qelrt_running()) qel_runtime_error("%s: the runtime is not running", operation);
}

void qelrt_check_divisor(const char *operation, std::int32_t dividend, std::int32_t divisor) {
    if (divisor == 0) qel_runtime_error("%s: integer divide by zero (%d by 0)", operation, dividend);
}

qel_array qelrt_check_array(const char *operation, qel_array array, std::size_t element_size) {
    qelrt_check_running(operation);
    if (array == nullptr) qel_runtime_error("%s: null array", operation);
    if (!qelrt_is_block_start(array, BlockKind::array)) {
        qel_runtime_error("%s: %p is not an array made by this run", operation, static_cast<void *>(array));
    }
    if (element_size != array->element_size) {
        qel_runtime_error("%s: element size %zu does not match the array's element size %zu", operation,
                          element_size, array->element_size);
    }
    return array;
}

void qelrt_check_index(const char *operation, qel_array array, std::int32_t index) {
    if (index < 0 || index >= array->count) {
        qel_runtime_error("%s: index out of range [%d] with length %d", operation, index, array->count);
    }
}

void *qelrt_check_address(const char *operation, void *address) {
    qelrt_check_running(operation);
    if (address == nullptr) qel_runtime_error("%s: null address", operation);
    Block block{};
    bool live = qelrt_find_block(address, &block);
    if (live && block.kind == BlockKind::array) {
        live = static_cast<unsigned char *>(address) >= block.begin + sizeof(qel_array_header);
    }
    if (!live) qel_runtime_error("%s: %p is not inside the runtime's live storage", operation, address);
    return address;
}

const char *qelrt_check_string(const char *operation, const char *string) {
    qelrt_check_running(operation);
    if (string == nullptr) qel_runtime_error("%s: null string", operation);
    const char *end = nullptr;
    Block block{};
    if (qelrt_find_block(string, &block)) {
        end = reinterpret_cast<const char *>(block.begin + block.size);
    } else {
        end = qelrt_literal_segment_end(string);
    }
    if (end == nullptr) {
        qel_runtime_error("%s: %p is neither a string literal nor in the runtime's live storage", operation,
                          static_cast<const void *>(string));
    }
    if (std::memchr(string, '\0', static_cast<std::size_t>(end - string)) == nullptr) {
        qel_runtime_error("%s: the string at %p has no NUL before the end of its storage", operation,
                          static_cast<const void *>(string));
    }
    return string;
}
