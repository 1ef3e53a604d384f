// The probe's results as JUnit XML: a test case per probe case.  A case fails when it
// is not clean, or, against a baseline, when its class is not the baseline's; a finding
// the baseline holds is a skipped case, and so is a case chosen but not run.
#pragma once

#include <string>
#include <vector>

#include "baseline.h"
#include "junit_suite.h"
#include "probe_case.h"

namespace qel {

std::string probe_junit(const std::vector<ProbeCase> &cases, const std::vector<ProbeResult> &results,
                        const std::vector<Standing> &standings, const JunitSuite &suite,
                        const std::vector<std::string> &not_run = {}, const std::string &not_run_reason = "");

// The report of a probe that could not run as asked: one test case in error, saying why.
std::string probe_error_junit(const std::string &why, const JunitSuite &suite);

}  // namespace qel
