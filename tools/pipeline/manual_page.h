// A tool's manual page (man(7) markup), made from the same table of options as its
// --help, so that the two cannot tell different stories.
#pragma once

#include <string>
#include <vector>

#include "command_line.h"

namespace qel {

// `see_also` names the other tools of the suite.
std::string manual_page(const CommandLine &line, const std::vector<std::string> &see_also);

}  // namespace qel
