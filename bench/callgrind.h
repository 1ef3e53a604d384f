// The instructions a program executes from exec to exit, the dynamic loader included, as
// valgrind's callgrind counts them: the same on every run, whatever else the machine does.
// The program runs in an empty environment, so that nothing of the caller's changes it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qel {

// Throws std::runtime_error when callgrind counted nothing.  `input`: standard input
// (empty: /dev/null).
long long instructions(const std::filesystem::path &program, const std::vector<std::string> &arguments = {},
                       const std::filesystem::path &input = {});

}  // namespace qel
