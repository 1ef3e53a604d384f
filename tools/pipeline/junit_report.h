// A run's report as JUnit XML, for CI systems: a test case per case, under the suite's
// name and its group; a case that fails the run is a failure with its message, type and
// details, one whose verdict is a finding but does not fail it a skipped case with its
// reason; each case chosen but not run is a skipped case, and a run that could not go on
// adds one error case that says why.
#pragma once

#include <string>

#include "case_report.h"

namespace qel {

std::string junit_xml(const RunReport &report);

}  // namespace qel
