/*
 * Times the runner over the whole suite with valgrind wrapped around the programs, first with one
 * job and then with one per CPU, and shows the second time as a share of the first.
 */
#include "parallel.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include "process.h"

namespace qel {

namespace {

double suite_seconds(const std::filesystem::path &runner, unsigned jobs) {
    ProcessSpec launch;
    launch.program = runner.string();
    launch.arguments = {"--wrap", "valgrind -q --error-exitcode=99", "-j", std::to_string(jobs)};
    launch.discard_stdout = true;
    launch.timeout = std::chrono::minutes(30);
    // The steady clock does not jump when the system's time is set.
    auto start = std::chrono::steady_clock::now();
    ProcessResult run = run_process(launch);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!run.exited || run.exit_status != 0)
        throw std::runtime_error("the suite under valgrind with -j " + std::to_string(jobs) +
                                 " did not pass (" + run.how_it_ended() + "):\n" + run.err);
    return seconds;
}

}  // namespace

void measure_parallel_suite(Table &table, const std::filesystem::path &runner) {
    // hardware_concurrency may return 0 when the count is unknown; the run then uses one job.
    unsigned cpus = std::max(1u, std::thread::hardware_concurrency());
    table.section("the whole suite under valgrind -q (wall time)");
    double one = suite_seconds(runner, 1);
    double all = suite_seconds(runner, cpus);
    table.add({"-j 1", fixed(one, 1) + " s", "", {}, {}});
    // 10 s against 40 s with one job gives 0.25.
    table.add({"-j " + std::to_string(cpus) + " (the CPUs)", fixed(all, 1) + " s", "-j 1", all / one, {}});
}

}  // namespace qel
