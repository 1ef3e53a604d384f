// Strings to char arrays and back.
#include <cstring>

#include "export.h"
#include "length.h"
#include "qelrt_support.h"
#include "qeltext.h"

extern "C" QEL_EXPORT qel_array string_to_chararray(qel_string string) {
    int32_t length = qeltext_int_length(string, "string_to_chararray");
    qel_array chars = qel_array_alloc(1, length);
    int32_t count = 0;
    std::memcpy(qel_array_elements(chars, 1, &count, "string_to_chararray"), string,
                static_cast<std::size_t>(length));
    return chars;
}

// The chars before the first NUL, or all of them when the array holds none.
extern "C" QEL_EXPORT qel_string string_from_chararray(qel_array chars) {
    int32_t elements = 0;
    const auto *source =
        static_cast<const char *>(qel_array_elements(chars, 1, &elements, "string_from_chararray"));
    auto count = static_cast<std::size_t>(elements);
    const void *nul = std::memchr(source, '\0', count);
    std::size_t length =
        nul != nullptr ? static_cast<std::size_t>(static_cast<const char *>(nul) - source) : count;
    char *text = qel_string_alloc(length, "string_from_chararray");
    std::memcpy(text, source, length);
    return text;
}
