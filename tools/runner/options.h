// The runner's command line.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "check.h"
#include "command_line.h"
#include "keep_output.h"
#include "name_selection.h"
#include "runs.h"
#include "scheduler.h"
#include "terminal_style.h"

namespace qel {

struct Options {
    RunSettings run;  // its environment is filled in once the runtime is chosen
    Judging judging;
    KeepChoice keep;
    std::filesystem::path expected_dir;
    // The tracer's library as the command line chose it (none: --no-trace), and whether it
    // is the suite's own, alone in its folder; the runs take it as run.tracer.
    std::optional<std::filesystem::path> tracer_library;
    bool own_tracer = true;
    std::optional<std::filesystem::path> runtime_dir;
    std::vector<std::filesystem::path> preload;                  // --preload: libraries every run preloads
    std::optional<std::filesystem::path> reference_runtime_dir;  // the reference level's runtime; none: ours
    bool strict_runtime = false;  // every library the programs need from runtime_dir
    std::optional<std::filesystem::path> junit_file;
    std::optional<std::filesystem::path> json_file;
    std::optional<std::filesystem::path> expect_fail_file;
    std::string junit_suite = "qelsuite";  // the JUnit test suite's name
    NameSelection selection;
    SchedulerLimits limits;       // its jobs are runs at a time: a program's three runs are three
    bool returning_only = false;  // only the programs expected to return normally
    bool list = false;
    bool verbose = false;
    bool quiet = false;
    ColorChoice color = ColorChoice::automatic;
    bool help = false;
    bool version = false;
};

// The command line after the words of QELSUITE_OPTS.  Throws UsageError for anything it
// cannot make sense of.
Options parse_options(int argc, char **argv);
// The runner's table of options, read into `options` (and `reference`: --reference was
// given); --help, the manual page and the completion are made from it.
CommandLine suite_command_line(Options &options, bool &reference);

void print_usage(std::FILE *stream);

}  // namespace qel
