#include "store_cost.h"

#include <string>

#include "callgrind.h"

namespace qel {

void measure_element_store(Table &table, const std::filesystem::path &store_loop) {
    constexpr long rounds = 100, stores_per_round = 1024;  // as the store loop makes them
    long long none = instructions(store_loop, {"0"});
    long long many = instructions(store_loop, {std::to_string(rounds)});
    double per_store = static_cast<double>(many - none) / static_cast<double>(rounds * stores_per_round);
    table.section("element store: instructions per store (callgrind)");
    table.add(
        {"qel_array_sub + qel_deref, then store", fixed(per_store, 2) + " instr", "", {}, {}, true, ""});
}

}  // namespace qel
