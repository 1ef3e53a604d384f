// The cases that failed in an earlier run, read back from its JSON report, so that a run
// can take only those again (--failed-from).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qel {

// The names of the cases that failed the run in the report `tool` wrote at `report`.
// Throws UsageError when the file is not a JSON report, is another tool's, or holds no
// case that failed (unless `allow_none`); std::runtime_error when it cannot be read.
std::vector<std::string> failed_cases(const std::filesystem::path &report, const std::string &tool,
                                      bool allow_none);

}  // namespace qel
