// Work that grows with input: the greeter on one long input line (time, and peak memory
// against the line's length), and the strings program's _qel_string_lower called
// directly on long strings.  Times are the best of several runs.
#pragma once

#include <filesystem>

#include "table.h"

namespace qel {

void measure_greeter(Table &table, const std::filesystem::path &greeter);
void measure_string_lower(Table &table);

}  // namespace qel
