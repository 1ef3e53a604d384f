#include "growth.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "process.h"
#include "runtime_string.h"
#include "samples.h"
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
    double peak_bytes;
};

GreeterRun run_greeter(const fs::path &greeter, std::size_t line_bytes) {
    TemporaryDirectory scratch("qelbench");
    fs::path input = scratch.path() / "line";
    write_file(input, std::string(line_bytes, 'x') + '\n');
    ProcessSpec launch;
    launch.program = greeter.string();
    launch.stdin_path = input.string();
    launch.discard_stdout = true;
    launch.environment["QEL_RESULT_FILE"] = std::nullopt;
    launch.timeout = std::chrono::seconds(120);
    long peak_kib = 0;
    Samples time = sample(runs, [&] {
        ProcessResult run = run_process(launch);
        if (!run.exited || run.exit_status != 0)
            throw std::runtime_error("the greeter failed: " + run.how_it_ended());
        peak_kib = std::max(peak_kib, run.peak_rss_kib);
    });
    return {time, static_cast<double>(peak_kib) * 1024};
}

void add_growth_rows(Table &table, const std::string &what, std::size_t small, std::size_t large,
                     const Samples &small_time, const Samples &large_time) {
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

void measure_greeter(Table &table, const fs::path &greeter) {
    table.section("growth: the greeter on one input line (best of " + std::to_string(runs) + ")");
    const std::size_t small = 4 * mebibyte, large = 64 * mebibyte;
    GreeterRun small_run = run_greeter(greeter, small);
    GreeterRun large_run = run_greeter(greeter, large);
    add_growth_rows(table, "greeter", small, large, small_run.time, large_run.time);
    for (auto [bytes, run] : {std::pair{small, small_run}, std::pair{large, large_run}}) {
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
        return sample(runs, [&] {
            qel_runtime_init();
            if (_qel_string_lower(runtime_string(text))[bytes - 1] != 'q')
                throw std::runtime_error("wrong result");
            qel_runtime_cleanup();
        });
    };
    add_growth_rows(table, "_qel_string_lower", small, large, lower(small), lower(large));
}

}  // namespace qel
