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

namespace qel {

struct Schedule {
    unsigned jobs = 1;             // runs at a time: a program's three runs are separate jobs
    std::size_t max_failures = 0;  // start nothing more once this many have failed; 0: no limit
};

struct Progress {
    std::size_t done = 0;
    std::size_t total = 0;
    std::vector<std::string> running;
};

struct SuiteHooks {
    std::function<void(const ProgramResult &)> on_result;  // in the programs' order
    std::function<void(const Progress &)> on_progress;     // a few times a second while programs run
    // Asked of each program in turn, on a thread of its own, while the programs admitted
    // before it run: a program runs only once admitted, and no result is handed on
    // before every program is.  What it throws stops the suite and is rethrown.
    std::function<void(const Expectation &)> admit;
    std::function<void()> on_admitted;  // once every program is admitted, before any result
};

// The results in the programs' order; with max_failures, up to the one that reached it.
// Rethrows what a check threw, once every job has ended.
std::vector<ProgramResult> check_suite(const std::vector<Expectation> &expectations,
                                       const RunSettings &settings, const Judging &judging,
                                       const Schedule &schedule, const SuiteHooks &hooks);

}  // namespace qel
