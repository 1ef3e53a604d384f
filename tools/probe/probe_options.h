// The command line of qelprobe.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "case_options.h"

namespace qel {

struct ProbeOptions : CaseOptions {
    ProbeOptions() : CaseOptions("qelprobe", std::chrono::seconds(5)) {
        selection.in_pattern_order = true;  // the report follows the cases as asked
    }

    std::optional<std::filesystem::path> baseline_file;        // --baseline: the classes to compare with
    std::optional<std::filesystem::path> write_baseline_file;  // --write-baseline: where to record them
};

// The command line after the words of QELPROBE_OPTS; throws UsageError.
ProbeOptions parse_probe_options(int argc, char **argv);
// The probe's table of options, read into `options`; --help, the manual page and the
// completion are made from it.
CommandLine probe_command_line(ProbeOptions &options);
void print_probe_usage(std::FILE *stream);

}  // namespace qel
