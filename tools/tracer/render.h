// Arguments and results as a trace shows them: strings and chars quoted with their
// bytes made visible.
#pragma once

#include <string>

namespace qel {

std::string render_char(int value);
std::string render_string(const char *text);  // a long string is cut, with its length

}  // namespace qel
