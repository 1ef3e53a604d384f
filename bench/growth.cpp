/*
 * Measures how time and memory grow between a small input and one 16 times as large. The greeter
 * runs as a spawned process on a generated line file, which gives both its time and its peak
 * memory; the string function is called inside this process, between a start and a cleanup of the
 * runtime. Both hand their samples to add_growth_rows, which divides the large time by the small
 * one scaled up, so that linear work comes out near 1.
 */
#include "growth.h"

#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "runtime_string.h"
#include "samples.h"
#include "spawn.h"
#include "string_lower.h"
#include "temporary_directory.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

constexpr int runs = 5;
constexpr double linear_time_goal = 1.5;  // the large run, against 16 times the small one
constexpr double peak_memory_goal = 3.5;  // times the line's length
constexpr std::size_t mebibyte = 1 << 20;

std::string mib(std::size_t bytes) { return std::to_string(bytes / mebibyte) + " MiB"; }

struct GreeterRun {
    Samples time;
    // The largest peak of all the runs, not the peak of the fastest one.
    double peak_bytes;
};

// A spawned process's ru_maxrss counts from the benchmark's memory it started on, so it
// is the greeter's own peak only where it is larger than the benchmark's.
void expect_above_own_peak(long peak_kib) {
    rusage own{};
    // Linux gives ru_maxrss in KiB for both processes, so the two compare directly.
    getrusage(RUSAGE_SELF, &own);
    if (peak_kib <= own.ru_maxrss)
        throw std::runtime_error("the greeter's peak resident memory (" + std::to_string(peak_kib) +
                                 " KiB) cannot be told from the benchmark's own (" +
                                 std::to_string(own.ru_maxrss) + " KiB)");
}

// One line of `bytes` bytes and its line feed, written a block at a time: the benchmark's
// own memory stays far below the greeter's (see expect_above_own_peak).
void write_line(const fs::path &file, std::size_t bytes) {
    std::ofstream out(file, std::ios::binary);
    const std::string block(mebibyte, 'x');
    // The min keeps left, which is unsigned, from wrapping below zero on a last short block. A
    // line of 64 MiB takes 64 writes.
    for (std::size_t left = bytes; left > 0; left -= std::min(left, block.size()))
        out.write(block.data(), static_cast<std::streamsize>(std::min(left, block.size())));
    // A stream that failed once stays failed, so this one test after the flush covers the writes
    // above too.
    if (!(out << '\n').flush()) throw std::runtime_error("cannot write " + file.string());
}

GreeterRun run_greeter(const fs::path &greeter, std::size_t line_bytes) {
    TemporaryDirectory scratch("qelbench");
    fs::path input = scratch.path() / "line", errors = scratch.path() / "stderr";
    // Written once before the sampling starts, so that making the file is not part of the time.
    write_line(input, line_bytes);
    SpawnPlan plan{.argv = {greeter.string()},
                   .envp = environment_with({{"QEL_RESULT_FILE", std::nullopt}}),
                   .input = input.string(),
                   .output = "/dev/null",
                   .errors = errors.string()};
    long peak_kib = 0;
    Samples time = sample(runs, [&] {
        Ended run = wait_for(spawn(plan), std::chrono::seconds(120));
        // WEXITSTATUS means something only after a normal exit, so WIFEXITED comes first; a
        // greeter killed by a signal also ends the measurement.
        if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0)
            throw std::runtime_error("the greeter failed: " + how_it_ended(run.status) + "\n" +
                                     read_file(errors));
        peak_kib = std::max(peak_kib, run.usage.ru_maxrss);
    });
    expect_above_own_peak(peak_kib);
    // From KiB to bytes, the unit in which the line's length is given.
    return {time, static_cast<double>(peak_kib) * 1024};
}

void add_growth_rows(Table &table, const std::string &what, std::size_t small, std::size_t large,
                     const Samples &small_time, const Samples &large_time) {
    // For 4 and 64 MiB the factor is 16. If the small run takes 10 ms and the large one 200 ms,
    // the ratio is 200 / (10 x 16) = 1.25, within the goal of 1.5.
    double factor = static_cast<double>(large) / static_cast<double>(small);
    table.add({what + ", " + mib(small) + ": time",
               readable_seconds(small_time.best()),
               "",
               {},
               {},
               false,
               small_time.spread()});
    table.add({what + ", " + mib(large) + ": time", readable_seconds(large_time.best()),
               mib(small) + " run x " + fixed(factor, 0), large_time.best() / (small_time.best() * factor),
               linear_time_goal, false, large_time.spread()});
}

}  // namespace

// This process's own peak never falls again, so work that makes it large has to come after this:
// main calls measure_string_lower, with its 16 MiB text, later.
void measure_greeter(Table &table, const fs::path &greeter) {
    table.section("growth: the greeter on one input line (best of " + std::to_string(runs) + ")");
    const std::size_t small = 4 * mebibyte, large = 64 * mebibyte;
    GreeterRun small_run = run_greeter(greeter, small);
    GreeterRun large_run = run_greeter(greeter, large);
    add_growth_rows(table, "greeter", small, large, small_run.time, large_run.time);
    for (auto [bytes, run] : {std::pair{small, small_run}, std::pair{large, large_run}}) {
        // A peak of 192 MiB for the 64 MiB line gives 3.0 here.
        table.add({"greeter, " + mib(bytes) + ": peak resident memory",
                   fixed(run.peak_bytes / mebibyte, 1) + " MiB", "the line",
                   run.peak_bytes / static_cast<double>(bytes), peak_memory_goal, false, ""});
    }
}

void measure_string_lower(Table &table) {
    table.section("growth: _qel_string_lower called directly (best of " + std::to_string(runs) + ")");
    const std::size_t small = 1 * mebibyte, large = 16 * mebibyte;
    auto lower = [](std::size_t bytes) {
        std::string text(bytes, 'Q');
        // The text is built outside the sample, but the runtime's start, runtime_string and the
        // cleanup are timed along with the call.
        return sample(runs, [&] {
            qel_runtime_init();
            // Looking at the last byte alone shows that the work reached the end of the text,
            // without adding a scan to the time.
            if (_qel_string_lower(runtime_string(text))[bytes - 1] != 'q')
                throw std::runtime_error("wrong result");
            qel_runtime_cleanup();
        });
    };
    add_growth_rows(table, "_qel_string_lower", small, large, lower(small), lower(large));
}

}  // namespace qel
