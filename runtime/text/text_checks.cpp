#include "text_checks.h"

#include <cstring>

#include "failure.h"
#include "string_argument.h"

std::size_t qeltext_length(const qel_argument_name &name, qel_string string) {
    return std::strlen(qel_string_argument(name, string));
}

int32_t qeltext_int_length(const qel_argument_name &name, qel_string string) {
    std::size_t length = qeltext_length(name, string);
    if (length > INT32_MAX) {
        qel_runtime_error("%s: a string of %zu bytes is longer than the largest int", name.operation, length);
    }
    return static_cast<int32_t>(length);
}

qel_array qeltext_check_chars(const char *operation, qel_array array) {
    if (array == nullptr) qel_runtime_error("%s: null array", operation);
    return array;
}
