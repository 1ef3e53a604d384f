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

// against: the baseline the standing was found against (its words, and the command that
// renews it after an improvement); none: no baseline.
CaseReport report_of(const ProbeCase &probe, const ProbeResult &result, const Standing &standing,
                     const Baseline *against = nullptr);

// What the probe's totals count: each class, in the report's order, by its name.
std::vector<std::pair<std::string, Verdict>> probe_totals();

}  // namespace qel
