// What one element store costs in instructions (callgrind): the store loop run for two
// numbers of rounds, the difference divided by the stores between them.  Exact, and for
// information: it shows what a change to the element store's path saves.
#pragma once

#include <filesystem>

#include "table.h"

namespace qel {

void measure_element_store(Table &table, const std::filesystem::path &store_loop);

}  // namespace qel
