// The suite's results as JUnit XML, for CI systems: one test case per program; a
// failure carries what differed, an expected failure is a skipped case, an unexpected
// pass a failure.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "result.h"

namespace qel {

std::string junit_xml(const std::vector<ProgramResult> &results);

}  // namespace qel
