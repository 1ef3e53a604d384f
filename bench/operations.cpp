/*
 * Runs five Google Benchmark loops in this process, three over the runtime and two plain ones that
 * serve as baselines. Each loop reports how many items or bytes it handled, the collector turns
 * the resulting rate into nanoseconds per unit under the benchmark's name, and measure_operations
 * looks the figures up by name to build its rows. The three runtime loops each start and clean up
 * the runtime themselves.
 */
#include "operations.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "qelrt.h"
#include "qeltext.h"
#include "qeltty.h"
#include "runtime_string.h"

namespace qel {

namespace {

constexpr int32_t elements = 1024;
constexpr std::size_t text_bytes = 64 * 1024;
constexpr int cleanup_every = 64;  // strings made between releases, so memory stays bounded

void element_store(benchmark::State &state) {
    qel_runtime_init();
    qel_array array = qel_array_alloc(sizeof(int32_t), elements);
    for (auto _ : state) {
        for (int32_t i = 0; i < elements; ++i)
            *static_cast<int32_t *>(qel_deref(qel_array_sub(array, i, 4))) = i;
        // Makes the compiler assume that memory is read here, so it cannot drop stores whose
        // values nothing uses.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * elements);
    qel_runtime_cleanup();
}

void plain_store(benchmark::State &state) {
    std::vector<int32_t> array(elements);
    for (auto _ : state) {
        for (int32_t i = 0; i < elements; ++i) array[static_cast<std::size_t>(i)] = i;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * elements);
}

// Stops and starts the runtime, releasing what it made.
void restart_runtime() {
    qel_runtime_cleanup();
    qel_runtime_init();
}

void join(benchmark::State &state) {
    // Two halves of 32 KiB join to 64 KiB, the same amount that copy moves, so the two compare per
    // byte.
    std::string left_text(text_bytes / 2, 'l'), right_text(text_bytes / 2, 'r');
    int made = 0;
    qel_runtime_init();
    qel_string left = runtime_string(left_text), right = runtime_string(right_text);
    for (auto _ : state) {
        benchmark::DoNotOptimize(string_join(left, right));
        // At 64 KiB a join, the results held between restarts stay near 4 MiB. The restart is
        // inside the timed loop, its cost spread over 64 joins.
        if (++made % cleanup_every == 0) {
            restart_runtime();
            // The restart released both operands as well, so they must be made again before the
            // next join.
            left = runtime_string(left_text);
            right = runtime_string(right_text);
        }
    }
    qel_runtime_cleanup();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text_bytes));
}

void copy(benchmark::State &state) {
    std::vector<char> from(text_bytes, 'c'), to(text_bytes + 1);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), text_bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text_bytes));
}

void line_input(benchmark::State &state) {
    std::string lines;
    // Each line is 65535 characters and a line feed, 64 KiB in all.
    for (int i = 0; i < cleanup_every; ++i) lines += std::string(text_bytes - 1, 'x') + '\n';
    std::FILE *saved = stdin;
    // glibc lets stdin be assigned, so readline takes its lines from memory. The stream uses the
    // buffer of lines in place, which must outlive it.
    stdin = fmemopen(lines.data(), lines.size(), "r");
    int read = 0;
    qel_runtime_init();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readline());
        // The stream holds exactly 64 lines, so the rewind comes after the last one, before a read
        // could meet the end.
        if (++read % cleanup_every == 0) {
            restart_runtime();
            std::rewind(stdin);
        }
    }
    qel_runtime_cleanup();
    // Closed while stdin still points to the memory stream; the saved stream goes back afterwards.
    std::fclose(stdin);
    stdin = saved;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text_bytes));
}

// Keeps each benchmark's real time per item or per byte, in nanoseconds.
class Collector : public benchmark::BenchmarkReporter {
  public:
    // Returning false would make the library skip the benchmarks.
    bool ReportContext(const Context &) override { return true; }
    void ReportRuns(const std::vector<Run> &runs) override {
        for (const Run &run : runs) {
            double seconds = run.real_accumulated_time;
            auto per = run.counters.find("items_per_second");
            if (per == run.counters.end()) per = run.counters.find("bytes_per_second");
            // The counter is a rate, so seconds cancels out below: 2e9 items per second give 0.5
            // ns each. With no counter, units is 1 and the whole time is kept.
            double units = per != run.counters.end() ? per->second.value * seconds : 1;
            nanoseconds[run.benchmark_name()] = seconds * 1e9 / units;
        }
    }
    std::map<std::string, double> nanoseconds;
};

}  // namespace

void measure_operations(Table &table) {
    benchmark::RegisterBenchmark("element_store", element_store);
    benchmark::RegisterBenchmark("plain_store", plain_store);
    benchmark::RegisterBenchmark("join", join);
    benchmark::RegisterBenchmark("copy", copy);
    benchmark::RegisterBenchmark("line_input", line_input);
    // The library sees only a program name, and so no options; argv ends in a null pointer as
    // main's does.
    int argc = 1;
    char name[] = "qelbench";
    char *argv[] = {name, nullptr};
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);

    // Names must match those registered above: for an unknown one the map adds an entry of 0 and
    // reports no error.
    auto ns = [&](const char *benchmark) { return collector.nanoseconds[benchmark]; };
    table.section("operations (Google Benchmark; for information)");
    table.add({"qel_array_sub + qel_deref, then store",
               fixed(ns("element_store"), 2) + " ns/element",
               "plain indexed store",
               ns("element_store") / ns("plain_store"),
               {},
               false,
               ""});
    table.add({"string_join of two 32 KiB strings",
               fixed(ns("join"), 3) + " ns/byte",
               "memcpy",
               ns("join") / ns("copy"),
               {},
               false,
               ""});
    table.add({"readline of a 64 KiB line",
               fixed(ns("line_input"), 3) + " ns/byte",
               "memcpy",
               ns("line_input") / ns("copy"),
               {},
               false,
               ""});
}

}  // namespace qel
