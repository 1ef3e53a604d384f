#include "generator_cost.h"

#include <sys/resource.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "process.h"

namespace qel {

namespace {

constexpr int seeds = 1000;
constexpr int jobs = 8;
constexpr double minute = 60;
constexpr double wall_goal = 0.5;

double children_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval &time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

void measure_generator(Table &table, const std::filesystem::path &generator) {
    ProcessSpec launch;
    launch.program = generator.string();
    launch.arguments = {"--seeds", "1-" + std::to_string(seeds), "-j", std::to_string(jobs)};
    launch.discard_stdout = true;
    launch.timeout = std::chrono::minutes(30);
    double cpu_before = children_cpu_seconds();
    auto start = std::chrono::steady_clock::now();
    ProcessResult run = run_process(launch);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double cpu = children_cpu_seconds() - cpu_before;
    if (!run.exited || run.exit_status != 0)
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
