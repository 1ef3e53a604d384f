// String length and concatenation; a joined string is storage from the runtime.
#include <cstring>

#include "export.h"
#include "qeltext.h"
#include "text_checks.h"

extern "C" QEL_EXPORT int32_t string_length(qel_string string) {
    return qeltext_int_length("string_length", string);
}

extern "C" QEL_EXPORT qel_string string_join(qel_string left, qel_string right) {
    const char *operation = "string_join";
    std::size_t left_length = qeltext_length(operation, left);
    std::size_t right_length = qeltext_length(operation, right);
    std::size_t size = qeltext_joined_size(operation, left_length, right_length);
    qeltext_check_memory(operation, "a string", size);
    auto *joined = static_cast<char *>(qel_alloc(size));  // zero-filled: the NUL is there
    // memmove, of the C library's oldest version: one symbol version fewer to check at start-up.
    std::memmove(joined, left, left_length);
    std::memmove(joined + left_length, right, right_length);
    return joined;
}
