// A tool's bash completion, made from the same table of options as its --help: the
// options themselves, a value named DIR or FILE as a path, COMMAND as a command, and
// the operands from the --list of the tool the table names.
#pragma once

#include <string>

#include "command_line.h"

namespace qel {

std::string bash_completion(const CommandLine &line);

}  // namespace qel
