/*
 * Turns callgrind's count for one whole-suite run into an exact table row whose ratio is the count
 * over the goal.
 */
#include "runner_instructions.h"

#include "callgrind.h"

namespace qel {

namespace {

constexpr long long instructions_goal = 13'000'000;

}  // namespace

void measure_runner_instructions(Table &table, const std::filesystem::path &runner) {
    table.section("the runner's own instructions for the whole suite at -j 1 (callgrind, empty environment)");
    long long count = instructions(runner, {"-j", "1", "--timeout", "300"});
    // The goal is already the divisor, so the row's own goal is 1.0: 6,500,000 instructions would
    // show 0.500.
    table.add({"qelsuite -j 1, its own process", with_thousands(count),
               "goal " + with_thousands(instructions_goal),
               static_cast<double>(count) / static_cast<double>(instructions_goal), 1.0, true, ""});
}

}  // namespace qel
