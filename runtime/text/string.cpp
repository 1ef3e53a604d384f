// String length and concatenation.
#include <cstring>

#include "export.h"
#include "length.h"
#include "qelrt_support.h"
#include "qeltext.h"

std::size_t qeltext_length(qel_string string, const char *caller) {
    if (string == nullptr) {
        qel_runtime_error("%s: null string", caller);
    }
    return std::strlen(string);
}

int32_t qeltext_int_length(qel_string string, const char *caller) {
    std::size_t length = qeltext_length(string, caller);
    if (length > INT32_MAX) {
        qel_runtime_error("%s: a string of %zu bytes is longer than the largest int", caller, length);
    }
    return static_cast<int32_t>(length);
}

extern "C" QEL_EXPORT int32_t string_length(qel_string string) {
    return qeltext_int_length(string, "string_length");
}

extern "C" QEL_EXPORT qel_string string_join(qel_string left, qel_string right) {
    std::size_t left_length = qeltext_length(left, "string_join");
    std::size_t right_length = qeltext_length(right, "string_join");
    char *joined = qel_string_alloc(left_length + right_length, "string_join");
    std::memcpy(joined, left, left_length);
    std::memcpy(joined + left_length, right, right_length);
    return joined;
}
