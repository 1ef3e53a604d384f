// What differed between an expected and an actual outcome, told with bytes made visible.
#pragma once

#include <string>
#include <string_view>

namespace qel {

// The lines around the first difference, each quoted with escapes, expected then actual.
std::string describe_text_difference(std::string_view expected, std::string_view actual);

// The offset of the first byte where the two differ; the shorter one's length when it
// is the start of the other.
std::size_t first_difference_of(std::string_view expected, std::string_view actual);

// "00 ff ff ff ff (5 bytes)"
std::string hex_bytes(std::string_view bytes);

}  // namespace qel
