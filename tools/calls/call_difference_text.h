// A call difference in words, as a report leads with it:
//   qel_idiv(-25, 2) returned -13, expected -12
//   qel_error("assertion failure") returned; it must end the run
//   print("two"), expected print("one"): the string the first readline() returned now holds the second line
#pragma once

#include <cstddef>
#include <string>

#include "call_comparison.h"

namespace qel {

std::string call_difference_text(const CallDifference &difference);

// The same, with every argument and answer longer than `longest` bytes cut, for a line
// that must stay short.
std::string call_difference_brief(const CallDifference &difference, std::size_t longest = 32);

// "first", "second", ... "tenth", then "11th", "21st".
std::string ordinal_word(std::size_t ordinal);

}  // namespace qel
