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
    unsigned jobs = 1;       // runs at a time: a program's three runs are separate jobs
    bool fail_fast = false;  // start nothing more once a program has failed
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

// The results in the programs' order; with fail_fast, up to the first that failed.
// Rethrows what a check threw, once every job has ended.
std::vector<ProgramResult> check_suite(const std::vector<Expectation> &expectations,
                                       const RunSettings &settings, const Judging &judging,
                                       const Schedule &schedule, const SuiteHooks &hooks);

}  // namespace qel
