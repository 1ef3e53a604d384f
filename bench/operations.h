// What single operations cost, measured with Google Benchmark, each beside what it does
// without the runtime: for information, with no goal.
#pragma once

#include "table.h"

namespace qel {

void measure_operations(Table &table);

}  // namespace qel
