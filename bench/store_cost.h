// What one element store costs in instructions (callgrind), against the same two calls
// into a library that only computes the addresses: what the checks add to the calls.
// Exact, and judged: at most 29 instructions against the calls' 19.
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
