// A probe case's result as the run's report holds it for the JUnit and JSON writers, and
// the probe's totals.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "baseline.h"
#include "case_report.h"
#include "probe_case.h"

namespace qel {

CaseReport report_of(const ProbeCase &probe, const ProbeResult &result, const Standing &standing);

// A count per class, in the report's order: {"clean", 70}, {"wrong", 0}, ...
std::vector<std::pair<std::string, std::size_t>> probe_totals(const std::vector<CaseReport> &cases);

}  // namespace qel
