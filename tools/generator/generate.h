// A program made from a seed, within the contract, with the standard input it reads:
// the same program from the same seed on every platform.
#pragma once

#include <cstdint>

#include "program.h"

namespace qel::generator {

Program generate(std::uint64_t seed);

}  // namespace qel::generator
