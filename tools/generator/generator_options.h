// The command line of qelgen.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "case_options.h"

namespace qel::generator {

struct SeedRange {
    std::uint64_t first = 1;
    std::uint64_t last = 1000;
};

inline constexpr SeedRange default_seeds{1, 1000};

struct GeneratorOptions : CaseOptions {
    GeneratorOptions() : CaseOptions("qelgen", std::chrono::seconds(10)) {}

    SeedRange seeds = default_seeds;
    bool emit_c = false;
    std::size_t reduced_seeds = 3;  // the first failing seeds reduced
    std::optional<std::filesystem::path> baseline_file;
    std::optional<std::filesystem::path> write_baseline_file;
    std::optional<std::filesystem::path> cache_dir;  // our runtime's runs kept here between runs
    std::vector<std::string> wrapper;                // --wrap, split at blanks
};

// qelgen's table of options, read into `options`; --help is made from it.
CommandLine generator_command_line(GeneratorOptions &options);

// The command line after the words of QELGEN_OPTS; throws UsageError.
GeneratorOptions parse_generator_options(int argc, char **argv);
void print_generator_usage(std::FILE *stream);

// "seed-17"
std::string seed_name(std::uint64_t seed);

}  // namespace qel::generator
