// Arguments and results as a trace shows them: strings and chars quoted with their
// bytes made visible.
#pragma once

#include <string>

#include "readable_memory.h"

namespace qel {

// How many bytes of a long string a trace shows.
inline constexpr std::size_t shown_string_bytes = 200;

std::string render_char(int value);
std::string render_string(const readable_memory::StringBytes &text);  // a long one is cut, with its length

}  // namespace qel
