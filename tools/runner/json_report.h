// The suite's results as one JSON object, for tools that read one: the report the JUnit
// writer reads, with each case's verdict, level and findings as the result holds them.
//
//   {"tool": "qelsuite", "suite": NAME, "runtime": LINE, "level": "reference",
//    "cases": [{"name", "verdict": "FAIL", "fails": true, "level", "seconds", "skipped",
//               "findings": [{"what", "run", "level", "brief", "detail", "stopped"}]}],
//    "not_run": [NAMES], "not_run_reason", "totals": {"passed", "failed",
//    "expected_failures", "unexpected_passes", "not_run"}, "error": WHY (only when the
//    run could not go on)}
// The runtime line and the level are empty when the run stopped before they were known.
#pragma once

#include <string>

#include "junit.h"

namespace qel {

std::string json_report(const JunitReport &report);

}  // namespace qel
