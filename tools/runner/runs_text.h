// How a program's runs went, worded from the facts the result holds: what the run with
// a result file left, and the runs not made after it.
#pragma once

#include <optional>
#include <string>

#include "result.h"

namespace qel {

// "exit status 0, record 00 ff ff ff ff (5 bytes), stdout \"-1\\n\"": how the run ended,
// its record ("no file", "stale (not emptied)", "empty" or its bytes) and the start of
// its stdout; empty when the program was not run.
std::string seen_text(const std::optional<SeenRun> &seen);

// "the runs without QEL_RESULT_FILE and traced, as the run with QEL_RESULT_FILE timed
// out after 10 s"; empty when every run was made.
std::string skipped_text(const std::optional<SkippedRuns> &skipped);

}  // namespace qel
