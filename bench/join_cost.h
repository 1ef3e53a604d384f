// What string_join of two strings the runtime made costs in instructions (callgrind),
// against the C library's join of the same two texts (strlen of each, malloc, memcpy
// of each).  Exact, and judged: at most 1.1 times the C join.
#pragma once

#include <filesystem>

#include "table.h"

namespace qel {

struct JoinLoops {
    std::filesystem::path runtime;  // string_join of two runtime strings
    std::filesystem::path c;        // the C library's join
};

void measure_join(Table &table, const JoinLoops &loops);

}  // namespace qel
