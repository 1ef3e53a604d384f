// The whole suite under valgrind at -j N, N the CPUs: its wall time against the least
// it could take, the CPU time that all of its processes used (the runner's included)
// spread over the N CPUs.  Both come from the same run, and N CPUs cannot do more work
// than N times the wall time, so the ratio is at least 1.  A wall time: never judged.
#pragma once

#include <filesystem>

#include "table.h"

namespace qel {

void measure_valgrind_suite(Table &table, const std::filesystem::path &runner);

}  // namespace qel
