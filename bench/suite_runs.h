// The processes the runner starts for the whole suite, each described so that the
// benchmark can start it itself: every case three times (with a result file, without
// one, traced), with the case's input, in the environment the runner gives them.  What the runner costs
// beyond these processes is its own overhead.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qel {

struct DirectRun {
    std::string label;  // "greeter.empty-line, traced"
    std::vector<std::string> command;
    std::map<std::string, std::optional<std::string>> environment;  // changes to the caller's
    std::filesystem::path input;                                    // empty: /dev/null
    std::filesystem::path directory;                                // the working directory
};

struct SuitePaths {
    std::filesystem::path program_dir;
    std::filesystem::path expected_dir;
    std::filesystem::path tracer;
};

// Each run's files (result file, trace, working directories) go below `scratch`, which
// must exist.  `wrapper` comes before each program, as the runner's --wrap puts it.
std::vector<DirectRun> suite_runs(const SuitePaths &paths, const std::filesystem::path &scratch,
                                  const std::vector<std::string> &wrapper = {});

}  // namespace qel
