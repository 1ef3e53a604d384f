// The runner's command line.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qel {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    std::filesystem::path program_dir;
    std::filesystem::path expected_dir;
    std::optional<std::filesystem::path> runtime_dir;
    std::optional<std::filesystem::path> tracer_library;
    std::chrono::milliseconds timeout{10000};
    std::optional<std::filesystem::path> junit_file;
    std::vector<std::string> wrapper;
    std::vector<std::string> programs;
    bool help = false;
};

// Throws UsageError for anything it cannot make sense of.
Options parse_options(int argc, char **argv);

void print_usage(std::FILE *stream);

}  // namespace qel
