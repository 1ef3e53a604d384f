// Compares the runs of a program with its expected outcome at both levels and lists
// every difference, the root cause first.
#pragma once

#include <vector>

#include "expectation.h"
#include "result.h"
#include "runs.h"

namespace qel {

std::vector<Difference> judge(const Expectation &expected, const ProgramRuns &runs);

// The trace with the ending of its last call dropped (" -> exit", " -> signal ...", the
// line feed of an unterminated or returning void call): how a run ended is the runtime's choice.
std::string without_ending(std::string_view trace);

// Whether text holds a complete line of an int alone, as the harness prints its result.
bool holds_result_line(std::string_view text);

}  // namespace qel
