// What one element store costs in instructions (callgrind), against its goal of 29,
// with what the same two calls cost into a library that only computes the addresses
// beside it: the rest is what the checks add.  Exact, and judged.
#pragma once

#include <filesystem>

#include "table.h"

namespace qel {

struct StoreLoops {
    std::filesystem::path runtime;  // the store loop on our runtime
    std::filesystem::path floor;    // the same loop calling the address-only library
};

void measure_element_store(Table &table, const StoreLoops &loops);

}  // namespace qel
