// The runner's own instructions for the whole suite at -j 1, as callgrind counts them in
// the runner's process alone (the programs it starts are not counted): what judging,
// capturing and reporting cost, the same on every run.  Goal: at most 13 million.
#pragma once

#include <filesystem>

#include "table.h"

namespace qel {

void measure_runner_instructions(Table &table, const std::filesystem::path &runner);

}  // namespace qel
