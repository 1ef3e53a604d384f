#include "checks.h"

#include "failure.h"

void qelrt_fail_not_running(const char *operation) {
    qel_runtime_error("%s: the runtime is not running", operation);
}

void qelrt_fail_array(const char *operation, qel_array array, std::size_t element_size) {
    qelrt_check_running(operation);
    if (array == nullptr) qel_runtime_error("%s: null array", operation);
    if (!qelrt_is_block_start(array, BlockKind::array)) {
        qel_runtime_error("%s: %p is not an array made by this run", operation, static_cast<void *>(array));
    }
    qel_runtime_error("%s: element size %zu does not match the array's element size %zu", operation,
                      element_size, array->element_size);
}

void qelrt_fail_index(const char *operation, qel_array array, std::int32_t index) {
    qel_runtime_error("%s: index out of range [%d] with length %d", operation, index, array->count);
}

void *qelrt_check_address_slowly(const char *operation, void *address) {
    qelrt_check_running(operation);
    if (address == nullptr) qel_runtime_error("%s: null address", operation);
    Block block{};
    if (qelrt_find_block(address, &block) && block.kind == BlockKind::array) {
        block.begin += sizeof(qel_array_header);  // an array's header is the runtime's, not the program's
        block.size -= sizeof(qel_array_header);
    }
    if (!qelrt_block_holds(block, address)) {
        qel_runtime_error("%s: %p is not inside the runtime's live storage", operation, address);
    }
    qelrt_storage.recent_dereferenced[1] = qelrt_storage.recent_dereferenced[0];
    qelrt_storage.recent_dereferenced[0] = block;
    return address;
}

void qelrt_check_divisor(const char *operation, std::int32_t dividend, std::int32_t divisor) {
    if (divisor == 0) qel_runtime_error("%s: integer divide by zero (%d by 0)", operation, dividend);
}

namespace {

const char *accept_literal(const char *operation, const char *string, LiteralKind kind) {
    if (kind == LiteralKind::unterminated) {
        qel_runtime_error("%s: the string at %p has no NUL before the end of its segment", operation,
                          static_cast<const void *>(string));
    }
    return string;
}

}  // namespace

const char *qelrt_check_string_slowly(const char *operation, const char *string) {
    qelrt_check_running(operation);
    if (string == nullptr) qel_runtime_error("%s: null string", operation);
    LiteralKind kind = qelrt_literal_kind(string, false);
    if (kind != LiteralKind::none) return accept_literal(operation, string, kind);
    Block block{};
    if (qelrt_find_block(string, &block)) return string;  // the zero byte after every block ends it
    kind = qelrt_literal_kind(string, true);
    if (kind != LiteralKind::none) return accept_literal(operation, string, kind);
    qel_runtime_error("%s: %p is neither a string literal nor in the runtime's live storage", operation,
                      static_cast<const void *>(string));
}
