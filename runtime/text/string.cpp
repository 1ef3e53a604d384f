// String length and concatenation; a joined string is storage from the runtime.
#include <cstring>

#include "export.h"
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
    const char *operation = join_left.operation;
    std::size_t left_length = qeltext_length(join_left, left);
    std::size_t right_length = qeltext_length(join_right, right);
    std::size_t size = qeltext_joined_size(operation, left_length, right_length);
    qeltext_check_memory(operation, "a string", size);
    auto *joined = static_cast<char *>(qel_alloc(size));
    // memmove, of the C library's oldest version: one symbol version fewer to check at start-up.
    std::memmove(joined, left, left_length);
    std::memmove(joined + left_length, right, right_length);
    joined[size - 1] = '\0';  // another libqelrt need not zero what it hands out
    return joined;
}
