// The probe's results as JUnit XML: a test case per probe case, a finding fails it.
#pragma once

#include <string>
#include <vector>

#include "probe_case.h"

namespace qel {

std::string probe_junit(const std::vector<ProbeCase> &cases, const std::vector<ProbeResult> &results);

}  // namespace qel
