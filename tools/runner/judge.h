// Compares the runs of a case with its expected outcome at both levels and lists every
// difference: those that fail the required level first, the root cause first among them.
// The output forms of printint and println are learnt from the run.  A run that fails
// the required level against ours but meets an outcome the case also accepts is judged
// against that one, with its differences from ours at the reference level.
#pragma once

#include <vector>

#include "expectation.h"
#include "result.h"
#include "runs.h"

namespace qel {

// Throws Interrupted (interruption.h) when the tool is asked to stop while it judges.
std::vector<Difference> judge(const Expectation &expected, const ProgramRuns &runs);

// The trace with the ending of its last call dropped (" -> exit", " -> signal ...", the
// line feed of an unterminated or returning void call): how a run ended is the runtime's choice.
std::string without_ending(std::string_view trace);

// Whether text holds a complete line of an int alone, as the harness prints its result.
bool holds_result_line(std::string_view text);

}  // namespace qel
