// Checks the chosen programs, several runs at a time, and hands the results on in the
// programs' order whatever order they finish in, so that the report does not depend on -j.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "check.h"
#include "expectation.h"
#include "result.h"
#include "runs.h"
#include "scheduler.h"

namespace qel {

struct Progress {
    std::size_t done = 0;
    std::size_t total = 0;
    std::vector<std::string> running;
};

struct SuiteHooks {
    std::function<void(ProgramResult &&)> on_result;    // in the programs' order, each handed over
    std::function<void(const Progress &)> on_progress;  // a few times a second while programs run
    // Asked of each program in turn, on a thread of its own, while the programs admitted
    // before it run: a program runs only once admitted, and no result is handed on
    // before every program is.  What it throws stops the suite and is rethrown.
    std::function<void(const Expectation &)> admit;
    std::function<void()> on_admitted;  // once every program is admitted, before any result
};

// Hands the results on in the programs' order; with max_failures, up to the one that
// reached it.  A program is one case of the scheduler, and its three runs take a place
// each: `limits.jobs` is the runs at a time.  Rethrows what a check threw, once every job
// has ended.
SchedulerOutcome check_suite(const std::vector<Expectation> &expectations, const RunSettings &settings,
                             const Judging &judging, const SchedulerLimits &limits, const SuiteHooks &hooks);

}  // namespace qel
