// String length and concatenation; a joined string is storage from the runtime.
#include <cstring>

#include "export.h"
#include "failure.h"
#include "qeltext.h"
#include "text_checks.h"

namespace {

constexpr qel_argument_name length_string{"string_length", "the string"};
constexpr qel_argument_name join_left{"string_join", "the left string"};
constexpr qel_argument_name join_right{"string_join", "the right string"};

}  // namespace

extern "C" QEL_EXPORT int32_t string_length(qel_string string) {
    return qeltext_int_length(length_string, string);
}

extern "C" QEL_EXPORT qel_string string_join(qel_string left, qel_string right) {
    std::size_t left_length = qeltext_length(join_left, left);
    std::size_t right_length = qeltext_length(join_right, right);
    std::size_t size = 0;
    if (__builtin_add_overflow(left_length, right_length, &size) || __builtin_add_overflow(size, 1, &size)) {
        qel_runtime_error("string_join: strings of %zu and %zu bytes are too long to join", left_length,
                          right_length);
    }
    auto *joined = static_cast<char *>(qel_alloc(size));  // zero-filled: the NUL is there
    // memmove, of the C library's oldest version: one symbol version fewer to check at start-up.
    std::memmove(joined, left, left_length);
    std::memmove(joined + left_length, right, right_length);
    return joined;
}
