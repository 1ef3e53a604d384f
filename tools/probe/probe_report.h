// A probe case's result as the run's report holds it for the JUnit and JSON writers.
#pragma once

#include "baseline.h"
#include "case_report.h"
#include "probe_case.h"

namespace qel {

// against: the baseline the standing was found against (its words, and the command that
// renews it after an improvement); none: no baseline.
CaseReport probe_case_report(const ProbeCase &probe, const ProbeResult &result, const Standing &standing,
                             const Baseline *against = nullptr);

}  // namespace qel
