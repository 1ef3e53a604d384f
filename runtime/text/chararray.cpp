// Strings to char arrays and back, element by element through qel_array_sub: the
// runtime's arrays promise no more than that.
#include "export.h"
#include "failure.h"
#include "qeltext.h"
#include "text_checks.h"

namespace {

constexpr qel_argument_name to_chararray_string{"string_to_chararray", "the string"};

char *element(qel_array chars, int32_t index) { return static_cast<char *>(qel_array_sub(chars, index, 1)); }

}  // namespace

// The chars, and a NUL after them (the storage is zero-filled), so that the array turns
// back into the same string.
extern "C" QEL_EXPORT qel_array string_to_chararray(qel_string string) {
    int32_t length = qeltext_int_length(to_chararray_string, string);
    if (length == INT32_MAX) {
        qel_runtime_error("string_to_chararray: a string of %d bytes leaves no room for its NUL", length);
    }
    qel_array chars = qel_array_alloc(1, length + 1);
    for (int32_t i = 0; i < length; ++i) *element(chars, i) = string[i];
    return chars;
}

// The chars before the first NUL; an array without one ends in the runtime's index error.
// A short string is read once, into a buffer on the stack; a longer one is read again.
extern "C" QEL_EXPORT qel_string string_from_chararray(qel_array chars) {
    qeltext_check_chars("string_from_chararray", chars);
    char first[256];
    int32_t length = 0;
    for (char c; (c = *element(chars, length)) != '\0'; ++length) {
        if (length < static_cast<int32_t>(sizeof first)) first[length] = c;
    }
    auto *text = static_cast<char *>(qel_alloc(static_cast<size_t>(length) + 1));
    for (int32_t i = 0; i < length; ++i) {
        text[i] = i < static_cast<int32_t>(sizeof first) ? first[i] : *element(chars, i);
    }
    return text;
}
