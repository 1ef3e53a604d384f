/*
 * Divides the per-round instructions of two builds of the store loop by the stores in a round, and
 * judges only the runtime's figure: 29,696 instructions a round would be 29.00 a store, a ratio of
 * 1.
 */
#include "store_cost.h"

#include "loop_cost.h"

namespace qel {

namespace {

constexpr double goal_instructions = 29;

}  // namespace

void measure_element_store(Table &table, const StoreLoops &loops) {
    constexpr long rounds = 100, stores_per_round = 1024;  // as the store loop makes them
    double ours = instructions_per_round(loops.runtime, rounds) / stores_per_round;
    double calls = instructions_per_round(loops.floor, rounds) / stores_per_round;
    table.section("element store: instructions per store (callgrind)");
    table.add({"qel_array_sub + qel_deref, then store", fixed(ours, 2) + " instr",
               "29 instr; the calls alone " + fixed(calls, 2), ours / goal_instructions, 1.0, true, ""});
}

}  // namespace qel
