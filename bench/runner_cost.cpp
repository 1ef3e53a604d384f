#include "runner_cost.h"

#include <sys/resource.h>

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

namespace qel {

namespace {

constexpr int samples_at_one_job = 7;
constexpr int samples_under_valgrind = 3;
constexpr double overhead_goal = 1.15;
constexpr double cpu_time_goal = 1.15;
const std::vector<std::string> valgrind = {"valgrind", "-q", "--error-exitcode=99"};

unsigned cpus() { return std::max(1u, std::thread::hardware_concurrency()); }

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

ProcessSpec launch_of(const DirectRun &run) {
    ProcessSpec launch;
    launch.program = run.command.front();
    launch.arguments.assign(run.command.begin() + 1, run.command.end());
    launch.environment = run.environment;
    launch.stdin_path = run.input.string();
    launch.working_directory = run.directory.string();
    launch.timeout = std::chrono::minutes(5);
    return launch;
}

// Each run's wall time, `jobs` runs at a time, as the suite would load the machine.
std::vector<double> single_run_seconds(const std::vector<DirectRun> &runs, unsigned jobs) {
    std::vector<double> seconds(runs.size());
    std::atomic<std::size_t> next = 0;
    std::exception_ptr error;
    std::mutex error_mutex;
    auto work = [&] {
        for (std::size_t i; (i = next++) < runs.size();) {
            try {
                auto start = std::chrono::steady_clock::now();
                run_process(launch_of(runs[i]));
                seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            } catch (...) {
                std::lock_guard lock(error_mutex);
                error = std::current_exception();
            }
        }
    };
    {
        std::vector<std::jthread> workers;
        for (unsigned i = 0; i < jobs; ++i) workers.emplace_back(work);
    }
    if (error) std::rethrow_exception(error);
    return seconds;
}

// The wall time of a piece of work, and the CPU time of the processes it waited for:
// the runner with all it started, or the plain loop's programs.
struct Cost {
    double wall = 0;
    double cpu = 0;
};

struct PairCost {
    Cost first;
    Cost second;
};

double children_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](timeval time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

Cost cost_of(const std::function<void()> &work) {
    double cpu = children_cpu_seconds();
    auto start = std::chrono::steady_clock::now();
    work();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            children_cpu_seconds() - cpu};
}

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

void measure_valgrind_suite(Table &table, const std::filesystem::path &runner, const SuitePaths &paths) {
    unsigned jobs = cpus();
    TemporaryDirectory scratch("qelbench");
    std::vector<DirectRun> runs = suite_runs(paths, scratch.path(), valgrind);
    std::vector<double> shortest(runs.size(), 1e300);
    for (int i = 0; i < samples_under_valgrind; ++i) {
        std::vector<double> seconds = single_run_seconds(runs, jobs);
        for (std::size_t r = 0; r < runs.size(); ++r) shortest[r] = std::min(shortest[r], seconds[r]);
    }
    auto longest = std::max_element(shortest.begin(), shortest.end());
    double work = std::accumulate(shortest.begin(), shortest.end(), 0.0);
    double least = std::max(*longest, work / jobs);
    std::string j = "-j " + std::to_string(jobs);
    Samples suite = sample(samples_under_valgrind, [&] {
        run_suite(runner, {"--wrap", "valgrind -q --error-exitcode=99", "-j", std::to_string(jobs)});
    });
    table.section("the whole suite under valgrind -q at " + j + " (the CPUs; best of " +
                  std::to_string(samples_under_valgrind) + ")");
    table.add({"its runs, " + std::to_string(jobs) + " at a time: all of them",
               readable_seconds(work),
               "",
               {},
               {},
               false,
               ""});
    table.add({"the longest single run",
               readable_seconds(*longest),
               runs[longest - shortest.begin()].label,
               {},
               {},
               false,
               ""});
    table.add({"qelsuite " + j,
               readable_seconds(suite.best()),
               "longest run " + readable_seconds(*longest),
               suite.best() / *longest,
               {},
               false,
               "qelsuite " + suite.spread()});
    table.add({"the same, against the least possible",
               readable_seconds(suite.best()),
               "max(longest, all / " + std::to_string(jobs) + ") " + readable_seconds(least),
               suite.best() / least,
               {},
               false,
               ""});
}

}  // namespace qel
