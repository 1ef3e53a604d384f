// The shell command that repeats one run of a program, to paste where a person reads
// the report: the same environment, program, arguments and standard input, run in the
// current directory, with the result file and the trace made there as "result" and
// "trace" (the result file pre-filled with the same stale bytes).
#pragma once

#include <string>

#include "result.h"
#include "runs.h"

namespace qel {

std::string reproduce_run(const Run &run, RunName which);

// Of the run named, or of the run with a result file when that one was not made.
std::string reproduce_command(const ProgramRuns &runs, RunName which);

}  // namespace qel
