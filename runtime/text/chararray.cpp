// Strings to char arrays and back, element by element through qel_array_sub: the
// runtime's arrays promise no more than that.
#include "export.h"
#include "qeltext.h"
#include "text_checks.h"

namespace {

constexpr qel_argument_name to_chararray_string{"string_to_chararray", "the string"};

char *element(qel_array chars, int32_t index) {
    return static_cast<char *>(qel_array_sub(chars, index, qeltext_char_size));
}

}  // namespace

// The chars, and a NUL after them, so that the array turns back into the same string.
// Both are stored: another libqelrt need not zero the array.
extern "C" QEL_EXPORT qel_array string_to_chararray(qel_string string) {
    const char *operation = to_chararray_string.operation;
    int32_t length = qeltext_int_length(to_chararray_string, string);
    int32_t count = qeltext_count_with_nul(operation, length);
    qeltext_check_memory(operation, "a char array", static_cast<size_t>(count) * qeltext_char_size);
    qel_array chars = qel_array_alloc(qeltext_char_size, count);
    for (int32_t i = 0; i < length; ++i) *element(chars, i) = string[i];
    *element(chars, length) = '\0';
    return chars;
}

// The chars before the first NUL; an array without one ends in the runtime's index error.
// A short string is read once, into a buffer on the stack; a longer one is read again.
extern "C" QEL_EXPORT qel_string string_from_chararray(qel_array chars) {
    const char *operation = "string_from_chararray";
    qeltext_check_chars(operation, chars);
    char first[256];
    int32_t length = 0;
    for (char c; (c = *element(chars, length)) != '\0'; ++length) {
        if (length < static_cast<int32_t>(sizeof first)) first[length] = c;
    }
    size_t size = static_cast<size_t>(length) + 1;
    qeltext_check_memory(operation, "a string", size);
    auto *text = static_cast<char *>(qel_alloc(size));
    for (int32_t i = 0; i < length; ++i) {
        text[i] = i < static_cast<int32_t>(sizeof first) ? first[i] : *element(chars, i);
    }
    text[length] = '\0';
    return text;
}
