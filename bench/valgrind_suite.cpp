#include "valgrind_suite.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "process.h"
#include "samples.h"
#include "work_cost.h"

namespace qel {

namespace {

constexpr int samples = 3;
// A run's time limit far above what any run takes, so that a busy machine cannot make
// the suite fail: what is measured here is time, not whether the programs pass.
const std::string generous_timeout = "300";

unsigned cpus() { return std::max(1u, std::thread::hardware_concurrency()); }

// Its wall time, and the CPU time of the runner and every process it started.
Cost run_suite_under_valgrind(const std::filesystem::path &runner, unsigned jobs) {
    ProcessSpec launch;
    launch.program = runner.string();
    launch.arguments = {"--timeout", generous_timeout,    "--wrap", "valgrind -q --error-exitcode=99",
                        "-j",        std::to_string(jobs)};
    launch.discard_stdout = true;
    launch.timeout = std::chrono::minutes(30);
    ProcessResult run;
    Cost cost = cost_of([&] { run = run_process(launch); });
    if (!run.ending.succeeded())
        throw std::runtime_error("the suite under valgrind did not pass (" + run.how_it_ended() + "):\n" +
                                 run.err);
    return cost;
}

}  // namespace

void measure_valgrind_suite(Table &table, const std::filesystem::path &runner) {
    unsigned jobs = cpus();
    std::vector<Cost> runs;
    for (int i = 0; i < samples; ++i) runs.push_back(run_suite_under_valgrind(runner, jobs));
    auto fastest = *std::min_element(runs.begin(), runs.end(),
                                     [](const Cost &a, const Cost &b) { return a.wall < b.wall; });
    std::string j = "-j " + std::to_string(jobs);
    double least = fastest.cpu / jobs;
    table.section("the whole suite under valgrind -q at " + j + " (the CPUs; the fastest of " +
                  std::to_string(samples) + ")");
    table.add({"CPU time of all its processes", readable_seconds(fastest.cpu), "", {}, {}, false, ""});
    table.add({"qelsuite " + j,
               readable_seconds(fastest.wall),
               "its CPU time / " + std::to_string(jobs) + " " + readable_seconds(least),
               fastest.wall / least,
               {},
               false,
               ""});
}

}  // namespace qel
