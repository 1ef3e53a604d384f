// One run of a generated program through qelgen-run: the program file and its standard
// input written to a scratch directory, the run made with a result file, and what it
// left behind read back: its streams and exit, the result file, and, when asked, the
// output log (what the program handed the console) and the trace.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "process.h"

namespace qel::generator {

struct RunSetup {
    std::filesystem::path interpreter;                              // qelgen-run
    std::map<std::string, std::optional<std::string>> environment;  // the runtime's
    std::vector<std::string> wrapper;  // an emulator to run it through, or nothing
    std::chrono::nanoseconds timeout = std::chrono::seconds(10);
    std::optional<std::filesystem::path> tracer;  // the preload library, to trace
};

struct GeneratedRun {
    ProcessResult process;
    std::optional<std::string> record;      // the result file, none when it was not made
    std::optional<std::string> output_log;  // when asked for
    std::optional<std::string> trace;       // when traced
};

struct RunInput {
    const std::string &tree;   // serialised
    const std::string &input;  // standard input
};

GeneratedRun run_generated(const RunInput &program, const RunSetup &setup,
                           const std::filesystem::path &scratch, bool log_output, bool traced);

// What ProcessSpec a run is made with, for the reproduce line.
ProcessSpec generated_launch(const RunSetup &setup, const std::filesystem::path &tree,
                             const std::filesystem::path &input);

}  // namespace qel::generator
