// The command line of qelprobe.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qel {

struct ProbeOptions {
    std::optional<std::filesystem::path> runtime_dir;
    bool strict_runtime = false;  // every library the call program needs from runtime_dir
    std::optional<std::filesystem::path> junit_file;
    std::optional<std::filesystem::path> baseline_file;        // --baseline: the classes to compare with
    std::optional<std::filesystem::path> write_baseline_file;  // --write-baseline: where to record them
    std::chrono::nanoseconds timeout = std::chrono::seconds(5);
    unsigned jobs = 1;
    bool list = false;
    std::vector<std::string> patterns;  // case names or shell patterns; none: every case
};

struct ProbeUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

ProbeOptions parse_probe_options(int argc, char **argv);  // throws ProbeUsageError
void print_probe_usage(std::FILE *stream);

}  // namespace qel
