// A run's report as JSON, for tools that read one: the tool, the suite and its
// properties, every case with its code, facts and findings, the cases not run, the
// totals and, when the run could not go on, why.
#pragma once

#include <string>

#include "case_report.h"

namespace qel {

std::string json_report(const RunReport &report);

}  // namespace qel
