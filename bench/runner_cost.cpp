#include "runner_cost.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>

#include "direct_loop.h"
#include "process.h"
#include "samples.h"
#include "temporary_directory.h"

namespace qel {

namespace {

constexpr int samples_at_one_job = 7;
constexpr double overhead_goal = 1.15;

// A run's time limit far above what any run takes, so that a busy machine cannot make
// the suite fail: what is measured here is time, not whether the programs pass.
const std::string generous_timeout = "300";

void run_suite(const std::filesystem::path &runner, std::vector<std::string> arguments) {
    ProcessSpec launch;
    launch.program = runner.string();
    launch.arguments = {"--timeout", generous_timeout};
    launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
    launch.discard_stdout = true;
    launch.timeout = std::chrono::minutes(30);
    ProcessResult run = run_process(launch);
    if (!run.exited || run.exit_status != 0) {
        std::string command;
        for (const auto &word : launch.arguments) command += " " + word;
        throw std::runtime_error("the suite (qelsuite" + command + ") did not pass (" + run.how_it_ended() +
                                 "):\n" + run.err);
    }
}

}  // namespace

void measure_runner_overhead(Table &table, const std::filesystem::path &runner, const SuitePaths &paths) {
    TemporaryDirectory scratch("qelbench");
    std::vector<DirectRun> runs = suite_runs(paths, scratch.path());
    DirectLoop loop(runs);
    std::vector<Samples> samples = sample_interleaved(samples_at_one_job, {[&] {
                                                                               run_suite(runner, {"-j", "1"});
                                                                           },
                                                                           [&] { loop.run(); }});
    const Samples &suite = samples[0], &direct = samples[1];
    table.section("the runner at -j 1: the whole suite against a plain loop of its " +
                  std::to_string(runs.size()) + " processes (best of " + std::to_string(samples_at_one_job) +
                  ")");
    table.add({"qelsuite -j 1", readable_seconds(suite.best()),
               "plain loop " + readable_seconds(direct.best()), suite.best() / direct.best(), overhead_goal,
               false, "qelsuite " + suite.spread() + "; plain loop " + direct.spread()});
}

}  // namespace qel
