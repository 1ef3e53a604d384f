// A new string of a given length, kept by the runtime for the whole run: the bytes of a
// zero-filled char array one longer than the text, so that the terminator is in place.
#pragma once

#include <cstdint>

#include "qelrt_support.h"

inline char *qel_new_string(std::size_t length, const char *caller) {
    if (length >= INT32_MAX) {
        qel_runtime_error("%s: a string of %zu bytes is longer than the largest array", caller, length);
    }
    qel_array chars = qel_array_alloc(1, static_cast<int32_t>(length + 1));
    return static_cast<char *>(qel_array_sub(chars, 0, 1));
}
