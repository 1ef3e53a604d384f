// qelbench: measures start-up, the element store, joins, the string check, memory per
// record, growth, operation costs, the form search and the runner's own cost, and prints
// them as one table, then one line: every goal met, or MISSED and which.  Only exact
// figures (instruction counts) are judged.  Exit status 0 when every judged goal holds, 3
// when one is missed, 2 when a figure cannot be measured.
#include <cstdio>
#include <exception>

#include "form_search.h"
#include "generator_cost.h"
#include "growth.h"
#include "join_cost.h"
#include "operations.h"
#include "record_memory.h"
#include "runner_cost.h"
#include "runner_instructions.h"
#include "startup.h"
#include "store_cost.h"
#include "string_check_cost.h"
#include "valgrind_suite.h"

namespace {

constexpr int goal_missed = 3;
constexpr int cannot_measure = 2;

}  // namespace

int main() {
    try {
        qel::Table table;
        qel::Floors floors{QEL_FLOOR_PROGRAM, {QEL_FLOOR_1, QEL_FLOOR_2, QEL_FLOOR_3}};
        qel::measure_startup(table, floors, QEL_PROGRAM_DIR, QEL_EXPECTED_DIR, QEL_MANIFEST);
        qel::measure_element_store(table, {QEL_STORE_LOOP, QEL_BENCH_STORE_FLOOR});
        qel::measure_join(table, {QEL_BENCH_JOIN_LOOP, QEL_BENCH_C_JOIN_LOOP});
        qel::measure_record_memory(table, QEL_BENCH_RECORD_MEMORY);
        qel::measure_string_checks(table, {QEL_CHECK_OURS, QEL_CHECK_FOREIGN});
        qel::measure_greeter(table, QEL_PROGRAM_DIR "/greeter");
        qel::measure_string_lower(table);
        qel::measure_operations(table);
        qel::SuitePaths suite{QEL_PROGRAM_DIR, QEL_EXPECTED_DIR, QEL_TRACER};
        qel::measure_form_search(table);
        qel::measure_runner_instructions(table, QEL_RUNNER);
        qel::measure_runner_overhead(table, QEL_RUNNER, suite);
        qel::measure_valgrind_suite(table, QEL_RUNNER);
        qel::measure_generator(table, QEL_GENERATOR);
        table.print();
        std::printf("%s\n", table.summary().c_str());
        return table.missed().empty() ? 0 : goal_missed;
    } catch (const std::exception &error) {
        std::fflush(stdout);
        std::fprintf(stderr, "qelbench: cannot measure: %s\n", error.what());
        return cannot_measure;
    }
}
