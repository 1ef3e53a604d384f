#include "runner_cost.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <string>
#include <thread>

#include "direct_loop.h"
#include "process.h"
#include "samples.h"
#include "temporary_directory.h"
#include "work_cost.h"

namespace qel {

namespace {

constexpr int samples_at_one_job = 7;
constexpr double overhead_goal = 1.15;
constexpr double cpu_time_goal = 1.15;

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
    if (!run.ending.succeeded()) {
        std::string command;
        for (const auto &word : launch.arguments) command += " " + word;
        throw std::runtime_error("the suite (qelsuite" + command + ") did not pass (" + run.how_it_ended() +
                                 "):\n" + run.err);
    }
}

struct PairCost {
    Cost first;
    Cost second;
};

// Both pieces of work `count` times, in turn, so that a stretch of load falls on both alike.
std::vector<PairCost> pair_costs(int count, const std::function<void()> &first,
                                 const std::function<void()> &second) {
    std::vector<PairCost> pairs;
    for (int i = 0; i < count; ++i) {
        Cost one = cost_of(first);
        pairs.push_back({one, cost_of(second)});
    }
    return pairs;
}

Samples wall_times(const std::vector<PairCost> &pairs, Cost PairCost::*which) {
    Samples samples;
    for (const auto &pair : pairs) samples.seconds.push_back((pair.*which).wall);
    std::sort(samples.seconds.begin(), samples.seconds.end());
    return samples;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The runner's CPU time against the loop's, the median of the pairs' ratios: a timing,
// shown beside its goal and never judged.
void add_cpu_time_row(Table &table, const std::vector<PairCost> &pairs) {
    std::vector<double> suite, direct, ratios;
    for (const auto &pair : pairs) {
        suite.push_back(pair.first.cpu);
        direct.push_back(pair.second.cpu);
        ratios.push_back(pair.first.cpu / pair.second.cpu);
    }
    table.add({"qelsuite -j 1, CPU time", readable_seconds(median(suite)),
               "plain loop " + readable_seconds(median(direct)), median(ratios), cpu_time_goal, false,
               "median of " + std::to_string(pairs.size()) + " pairs, the runner with all it started"});
}

}  // namespace

void measure_runner_overhead(Table &table, const std::filesystem::path &runner, const SuitePaths &paths) {
    TemporaryDirectory scratch("qelbench");
    std::vector<DirectRun> runs = suite_runs(paths, scratch.path());
    DirectLoop loop(runs);
    std::vector<PairCost> pairs = pair_costs(
        samples_at_one_job,
        [&] {
            run_suite(runner, {"-j", "1"});
        },
        [&] { loop.run(); });
    Samples suite = wall_times(pairs, &PairCost::first), direct = wall_times(pairs, &PairCost::second);
    table.section("the runner at -j 1: the whole suite against a plain loop of its " +
                  std::to_string(runs.size()) + " processes (best of " + std::to_string(samples_at_one_job) +
                  ")");
    table.add({"qelsuite -j 1", readable_seconds(suite.best()),
               "plain loop " + readable_seconds(direct.best()), suite.best() / direct.best(), overhead_goal,
               false, "qelsuite " + suite.spread() + "; plain loop " + direct.spread()});
    add_cpu_time_row(table, pairs);
}

}  // namespace qel
