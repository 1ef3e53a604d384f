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

// What the suite's totals count: {"passed", Verdict::pass}, {"failed", ...},
// {"expected_failures", ...}, {"unexpected_passes", ...}.
std::vector<std::pair<std::string, Verdict>> suite_totals();

}  // namespace qel
