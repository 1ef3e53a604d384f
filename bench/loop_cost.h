// What one round of a loop program costs in instructions (callgrind): the program run
// for 0 and for `rounds` rounds (its first argument), the difference divided by the
// rounds.  Exact: the same on every run.
#pragma once

#include <filesystem>

namespace qel {

double instructions_per_round(const std::filesystem::path &loop, long rounds);

}  // namespace qel
