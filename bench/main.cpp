// qelbench: measures start-up, growth and operation costs and prints them as one table.
// Exit status 0 when every goal in the table holds, 1 when one is missed, 2 on error.
#include <cstdio>
#include <exception>

#include "growth.h"
#include "operations.h"
#include "parallel.h"
#include "startup.h"

int main() {
    try {
        qel::Table table;
        qel::measure_startup(table, QEL_FLOOR_PROGRAM, QEL_PROGRAM_DIR, QEL_EXPECTED_DIR, QEL_MANIFEST);
        qel::measure_greeter(table, QEL_PROGRAM_DIR "/greeter");
        qel::measure_string_lower(table);
        qel::measure_operations(table);
        qel::measure_parallel_suite(table, QEL_RUNNER);
        table.print();
        return table.goals_met() ? 0 : 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "qelbench: %s\n", error.what());
        return 2;
    }
}
