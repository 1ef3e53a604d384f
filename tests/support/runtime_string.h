// A copy of some bytes as a string in the runtime's storage: the text and console
// operations take literals and strings the runtime made, not bytes of the caller's own.
#pragma once

#include <cstring>
#include <string_view>

#include "qelrt.h"

inline qel_string runtime_string(std::string_view text) {
    auto *copy = static_cast<char *>(qel_alloc(text.size() + 1));
    std::memcpy(copy, text.data(), text.size());
    return copy;
}
