// What the runner costs beyond the processes it starts.  At -j 1: the runner checking
// the whole suite against a plain loop that starts the same processes one after another,
// in wall time and in CPU time (goal 1.15 each).  Under valgrind at -j N: the suite's wall time beside its
// longest single run, and beside the least N processes at a time can take for all of its runs.  Wall times,
// so never judged.
#pragma once

#include <filesystem>

#include "suite_runs.h"
#include "table.h"

namespace qel {

void measure_runner_overhead(Table &table, const std::filesystem::path &runner, const SuitePaths &paths);
void measure_valgrind_suite(Table &table, const std::filesystem::path &runner, const SuitePaths &paths);

}  // namespace qel
