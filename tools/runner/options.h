// The runner's command line: what it asks for, as it was given.  The run itself is made
// from it once the runtime is chosen (suite_plan.h).
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "case_options.h"
#include "check.h"
#include "command_line.h"
#include "keep_output.h"
#include "process.h"
#include "tracer_preload.h"

namespace qel {

struct Options : CaseOptions {
    Options() : CaseOptions("qelsuite", ProcessSpec{}.timeout) {}

    Level level = Level::reference;  // the level the programs are judged at
    KeepChoice keep;
    std::filesystem::path program_dir;
    std::filesystem::path expected_dir;
    // The tracer's library as the command line chose it (none: --no-trace), and whether it
    // is the suite's own, alone in its folder; the runs preload `tracer`, made from them.
    std::optional<std::filesystem::path> tracer_library;
    bool own_tracer = true;
    std::optional<TracerPreload> tracer;
    std::size_t capture_limit = default_capture_limit;  // of each of stdout and stderr, per run
    std::vector<std::string> wrapper;                   // --wrap: a command that runs each program
    std::optional<std::filesystem::path> expect_fail_file;
    bool returning_only = false;  // only the programs expected to return normally
};

// The command line after the words of QELSUITE_OPTS.  Throws UsageError for anything it
// cannot make sense of.
Options parse_options(int argc, char **argv);
// The runner's table of options, read into `options` (and `reference`: --reference was
// given); --help, the manual page and the completion are made from it.
CommandLine suite_command_line(Options &options, bool &reference);

void print_usage(std::FILE *stream);

}  // namespace qel
