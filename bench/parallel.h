// The whole suite under valgrind's memcheck, as CI runs it: wall time with as many jobs
// as the machine has CPUs against one job at a time.  A figure to read, not a goal.
#pragma once

#include <filesystem>

#include "table.h"

namespace qel {

void measure_parallel_suite(Table &table, const std::filesystem::path &runner);

}  // namespace qel
