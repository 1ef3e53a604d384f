// A program's result as the run's report holds it for the JUnit and JSON writers, and
// the suite's totals.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "case_report.h"
#include "result.h"

namespace qel {

CaseReport report_of(const ProgramResult &result);

// {"passed", 3}, {"failed", 1}, {"expected_failures", 0}, {"unexpected_passes", 0}.
std::vector<std::pair<std::string, std::size_t>> suite_totals(const std::vector<CaseReport> &cases);

}  // namespace qel
