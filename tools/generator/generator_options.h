// The command line of qelgen.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "name_selection.h"
#include "scheduler.h"

namespace qel::generator {

struct SeedRange {
    std::uint64_t first = 1;
    std::uint64_t last = 1000;
};

inline constexpr SeedRange default_seeds{1, 1000};

struct GeneratorOptions {
    std::optional<std::filesystem::path> runtime_dir;
    bool strict_runtime = false;
    SeedRange seeds = default_seeds;
    bool emit_c = false;
    bool list = false;
    std::size_t reduced_seeds = 3;  // the first failing seeds reduced
    bool verbose = false;
    std::optional<std::filesystem::path> junit_file;
    std::optional<std::filesystem::path> json_file;
    std::optional<std::filesystem::path> baseline_file;
    std::optional<std::filesystem::path> write_baseline_file;
    std::optional<std::filesystem::path> cache_dir;  // our runtime's runs kept here between runs
    std::string junit_suite = "qelgen";
    std::vector<std::string> wrapper;  // --wrap, split at blanks
    std::chrono::nanoseconds timeout = std::chrono::seconds(10);
    SchedulerLimits limits;
    NameSelection selection;
    bool help = false;
    bool version = false;
};

// qelgen's table of options, read into `options`; --help is made from it.
CommandLine generator_command_line(GeneratorOptions &options);

// The command line after the words of QELGEN_OPTS; throws UsageError.
GeneratorOptions parse_generator_options(int argc, char **argv);
void print_generator_usage(std::FILE *stream);

// "seed-17"
std::string seed_name(std::uint64_t seed);

}  // namespace qel::generator
