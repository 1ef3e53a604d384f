/*
 * Stops the run with a message that opens with the operation's name whenever an argument or size
 * breaks a rule. The checks chain: a string passes qel_string_argument before strlen reads it, its
 * length is narrowed to int32_t, and the NUL is then added. Callers compute a size here first,
 * then pass it to qeltext_check_memory before they allocate.
 */
#include "text_checks.h"

#include <cstring>

#include "failure.h"
#include "memory_check.h"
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

int32_t qeltext_count_with_nul(const char *operation, int32_t length) {
    // A length of 2147483647 passes qeltext_int_length, but adding 1 would overflow int32_t.
    if (length == INT32_MAX) {
        qel_runtime_error("%s: a string of %d bytes leaves no room for its NUL", operation, length);
    }
    return length + 1;
}

std::size_t qeltext_joined_size(const char *operation, std::size_t left_length, std::size_t right_length) {
    std::size_t size = 0;
    // Two steps, since lengths summing to exactly SIZE_MAX pass the first addition and only the
    // NUL's byte overflows.
    if (__builtin_add_overflow(left_length, right_length, &size) || __builtin_add_overflow(size, 1, &size)) {
        qel_runtime_error("%s: strings of %zu and %zu bytes are too long to join", operation, left_length,
                          right_length);
    }
    return size;
}

qel_array qeltext_check_chars(const char *operation, qel_array array) {
    if (array == nullptr) qel_runtime_error("%s: null array", operation);
    return array;
}

int32_t qeltext_ascii_of_char(const char *operation, int32_t c) {
    if (c < INT8_MIN || c > INT8_MAX) {
        qel_runtime_error("%s: %d is not a char (one of -128 to 127)", operation, c);
    }
    // Reported as the unsigned byte: -61 shows as 195.
    if (c < 0) qel_runtime_error("%s: byte %d is outside 0 to 127", operation, static_cast<unsigned char>(c));
    return c;
}

qel_char qeltext_char_of_code(const char *operation, int32_t code) {
    if (code < 0 || code > 127) qel_runtime_error("%s: code %d is outside 0 to 127", operation, code);
    return static_cast<qel_char>(code);
}

void qeltext_check_memory(const char *operation, const char *what, std::size_t size) {
    if (!qel_memory_available(size))
        qel_runtime_error("%s: out of memory for %s of %zu bytes", operation, what, size);
}
