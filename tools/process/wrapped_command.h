// A program's command run through a wrapper: a command, such as an emulator or valgrind,
// that takes the program and its arguments after its own words.
#pragma once

#include <string>
#include <vector>

namespace qel {

// The wrapper's words, then command's; with no wrapper, command as it is.
std::vector<std::string> wrapped_command(const std::vector<std::string> &wrapper,
                                         const std::vector<std::string> &command);

}  // namespace qel
