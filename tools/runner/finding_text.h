// A finding told in lines for the table and JUnit: its notes, then the comparison of what
// was expected with what was seen, each line indented under the finding's heading.
#pragma once

#include <string>

#include "result.h"

namespace qel {

std::string detail_text(const Difference &difference);

// The first line of the detail, without its indent.
std::string detail_first_line(const Difference &difference);

}  // namespace qel
