// What differed between an expected and an actual outcome, told with bytes made visible.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qel {

// The lines around the first difference, each quoted with escapes, expected then actual.
// The texts may be the start of longer ones (shown_part), of the sizes given.
std::string describe_text_difference(std::string_view expected, std::string_view actual,
                                     std::size_t expected_size, std::size_t actual_size);
inline std::string describe_text_difference(std::string_view expected, std::string_view actual) {
    return describe_text_difference(expected, actual, expected.size(), actual.size());
}

// How much of a text a report needs, given where it first differs: up to the end of the
// lines shown after that line, and at most shown_bytes_past_difference bytes past it.
// The rest of a long output stays out of the findings.
inline constexpr std::size_t shown_bytes_past_difference = 64 * 1024;
std::string_view shown_part(std::string_view text, std::size_t first_difference);

// The offset of the first byte where the two differ; the shorter one's length when it
// is the start of the other.
std::size_t first_difference_of(std::string_view expected, std::string_view actual);

// "00 ff ff ff ff (5 bytes)"
std::string hex_bytes(std::string_view bytes);

}  // namespace qel
