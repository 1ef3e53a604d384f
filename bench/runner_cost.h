// What the runner costs beyond the processes it starts, at -j 1: the runner checking
// the whole suite against a plain loop that starts the same processes one after another,
// in wall time and in CPU time (goal 1.15 each).  Timings, so never judged.
#pragma once

#include <filesystem>

#include "suite_runs.h"
#include "table.h"

namespace qel {

void measure_runner_overhead(Table &table, const std::filesystem::path &runner, const SuitePaths &paths);

}  // namespace qel
