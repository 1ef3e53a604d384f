// What a default run of qelgen costs: its thousand seeds against our runtime at -j 8,
// in wall time beside the minute it must stay well under (goal: half of it), and the
// processor time that each program takes, the generator's, the interpreter's and the
// runtime's together.  Timings, so never judged.
#pragma once

#include <filesystem>

#include "table.h"

namespace qel {

void measure_generator(Table &table, const std::filesystem::path &generator);

}  // namespace qel
