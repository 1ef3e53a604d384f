// The reference level judged against another runtime's runs of the same case instead of
// our expected outcome (--reference-runtime): what fails the required level stays as the
// expectations found it; what differs from the reference is what differs from that
// runtime's runs.
#pragma once

#include <string>
#include <vector>

#include "result.h"
#include "runs.h"

namespace qel {

// The required-level findings of `found`, then each way the runs differ from the
// reference runtime's: how the first run ended, its stdout, stderr and result file, a
// process left running, the trace.
std::vector<Difference> against_reference_runtime(const std::vector<Difference> &found,
                                                  const ProgramRuns &runs, const ProgramRuns &reference);

// The two traces in two columns, this runtime's on the left, a '|' between them where the
// lines differ: a few lines before the first that differs and a few more after it.
std::string traces_side_by_side(const std::string &ours, const std::string &reference);

}  // namespace qel
