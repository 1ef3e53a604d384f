// The suite's results as JUnit XML, for CI systems: one test case per program; a
// failure carries what differed, an expected failure is a skipped case, an unexpected
// pass a failure.  Programs left out by --fail-fast are skipped cases; a run that could
// not go on (exit status 2, a signal) adds one error case that says why.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "junit_suite.h"
#include "result.h"

namespace qel {

struct JunitReport {
    std::vector<ProgramResult> results;
    std::vector<std::string> not_run;  // names of the programs that were chosen but not run
    std::string not_run_reason;        // why they were not: "stopped at the first failure (--fail-fast)"
    std::string error;                 // why the run could not go on; empty: it went to its end
    JunitSuite suite{"qelsuite", {}};
};

std::string junit_xml(const JunitReport &report);

}  // namespace qel
