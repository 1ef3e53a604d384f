// The suite's results as JUnit XML, for CI systems: one test case per program, a
// failure carrying what differed.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "check.h"

namespace qel {

struct ProgramResult {
    std::string name;
    ProgramReport report;
    double seconds = 0;
    bool passed() const { return report.differences.empty(); }
};

// Throws std::runtime_error when the file cannot be written.
void write_junit(const std::filesystem::path &file, const std::vector<ProgramResult> &results);

}  // namespace qel
