// The probe's report: a line per case, grouped by operation, then the summary table
// (operation x class) and the totals line.
#pragma once

#include <string>
#include <vector>

#include "probe_case.h"

namespace qel {

std::string case_lines(const std::vector<ProbeCase> &cases, const std::vector<ProbeResult> &results);
std::string summary_table(const std::vector<ProbeCase> &cases, const std::vector<ProbeResult> &results);
std::string totals_line(const std::vector<ProbeResult> &results);  // "70 clean, 3 accepted, ..."

}  // namespace qel
