/*
 * Runs the generator once over all its seeds as a child process, with cost_of around that single
 * run, and adds two rows from it: wall time as a share of a minute, and processor time per seed.
 */
#include "generator_cost.h"

#include <chrono>
#include <stdexcept>
#include <string>

#include "process.h"
#include "work_cost.h"

namespace qel {

namespace {

constexpr int seeds = 1000;
constexpr int jobs = 8;
constexpr double minute = 60;
// A share of the minute, so 0.5 stands for 30 s.
constexpr double wall_goal = 0.5;

}  // namespace

void measure_generator(Table &table, const std::filesystem::path &generator) {
    ProcessSpec launch;
    launch.program = generator.string();
    launch.arguments = {"--seeds", "1-" + std::to_string(seeds), "-j", std::to_string(jobs)};
    launch.discard_stdout = true;
    launch.timeout = std::chrono::minutes(30);
    ProcessResult run;
    auto [wall, cpu] = cost_of([&] { run = run_process(launch); });
    // Checked before a row is added, since a run that failed may have stopped early and its time
    // would mean nothing.
    if (!run.ending.succeeded())
        throw std::runtime_error("qelgen did not pass our runtime (" + run.how_it_ended() + "):\n" + run.err);
    table.section("Generated programs (qelgen)");
    table.add({"qelgen, " + std::to_string(seeds) + " seeds at -j " + std::to_string(jobs),
               fixed(wall, 2) + " s", "a minute, 60 s", wall / minute, wall_goal, false, ""});
    table.add({"processor time per program (qelgen, qelgen-run, runtime)",
               fixed(cpu / seeds * 1000, 2) + " ms",
               "",
               {},
               {},
               false,
               ""});
}

}  // namespace qel
