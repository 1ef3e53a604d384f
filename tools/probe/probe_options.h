// The command line of qelprobe.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "name_selection.h"
#include "scheduler.h"
#include "terminal_style.h"

namespace qel {

struct ProbeOptions {
    std::optional<std::filesystem::path> runtime_dir;
    std::optional<std::filesystem::path>
        reference_runtime_dir;                   // the classes to compare with: that runtime's
    std::vector<std::filesystem::path> preload;  // --preload: libraries every case preloads
    bool strict_runtime = false;                 // every library the call program needs from runtime_dir
    std::optional<std::filesystem::path> junit_file;
    std::optional<std::filesystem::path> json_file;
    std::optional<std::filesystem::path> baseline_file;        // --baseline: the classes to compare with
    std::optional<std::filesystem::path> write_baseline_file;  // --write-baseline: where to record them
    std::chrono::nanoseconds timeout = std::chrono::seconds(5);
    SchedulerLimits limits;
    bool list = false;
    bool verbose = false;
    bool quiet = false;
    ColorChoice color = ColorChoice::automatic;
    bool help = false;
    bool version = false;
    std::string junit_suite = "qelprobe";  // the JUnit test suite's name
    NameSelection selection;
};

// The command line after the words of QELPROBE_OPTS; throws UsageError.
ProbeOptions parse_probe_options(int argc, char **argv);
// The probe's table of options, read into `options`; --help, the manual page and the
// completion are made from it.
CommandLine probe_command_line(ProbeOptions &options);
void print_probe_usage(std::FILE *stream);

}  // namespace qel
