/*
 * Sets the runtime's join against the C library's by counting instructions per round of two loop
 * programs, and judges the ratio.
 */
#include "join_cost.h"

#include "loop_cost.h"

namespace qel {

namespace {

constexpr double goal = 1.1;
// Enough rounds to spread costs that come only now and then, such as growing the heap.
constexpr long rounds = 1000;

}  // namespace

void measure_join(Table &table, const JoinLoops &loops) {
    double ours = instructions_per_round(loops.runtime, rounds);
    double c = instructions_per_round(loops.c, rounds);
    table.section("string_join: instructions per join of two runtime strings (callgrind)");
    table.add({"string_join(\"Hello, \", \"world\")", fixed(ours, 1) + " instr",
               "strlen, malloc, memcpy " + fixed(c, 1) + " instr", ours / c, goal, true, ""});
}

}  // namespace qel
