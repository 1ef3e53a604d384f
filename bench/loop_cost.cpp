/*
 * Work outside the loop cancels out: 250000 instructions for 1000 rounds and 150000 for none give
 * 100 per round.
 */
#include "loop_cost.h"

#include <string>

#include "callgrind.h"

namespace qel {

double instructions_per_round(const std::filesystem::path &loop, long rounds) {
    long long none = instructions(loop, {"0"});
    long long many = instructions(loop, {std::to_string(rounds)});
    return static_cast<double>(many - none) / static_cast<double>(rounds);
}

}  // namespace qel
