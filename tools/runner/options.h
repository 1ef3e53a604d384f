// The runner's command line.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "check.h"
#include "runs.h"

namespace qel {

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Options {
    RunSettings run;  // its environment is filled in once the runtime is chosen
    Judging judging;
    std::filesystem::path expected_dir;
    std::optional<std::filesystem::path> runtime_dir;
    bool strict_runtime = false;  // every library the programs need from runtime_dir
    std::optional<std::filesystem::path> junit_file;
    std::optional<std::filesystem::path> expect_fail_file;
    std::vector<std::string> patterns;  // names or shell-style patterns; none: every program
    unsigned jobs = 1;
    bool returning_only = false;  // only the programs expected to return normally
    bool list = false;
    bool fail_fast = false;
    bool verbose = false;
    bool help = false;
};

// Throws UsageError for anything it cannot make sense of.
Options parse_options(int argc, char **argv);

void print_usage(std::FILE *stream);

}  // namespace qel
