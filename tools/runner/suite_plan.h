// The run of the suite as the command line and the chosen runtimes make it, made once
// before any program runs and read, never changed, by everything that runs or judges
// the programs.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "check.h"
#include "options.h"
#include "runs.h"
#include "runtime_selection.h"

namespace qel {

struct SuitePlan {
    RuntimeSelection runtime;                   // checked: its environment is every run's
    std::optional<RuntimeSelection> reference;  // --reference-runtime: the runs judged against
    RunSettings run;                            // what every program's runs are given
    Judging judging;
};

// In this order: reads the --expect-fail list (its names among `all`), makes the
// --keep-output folder ready, checks the runtime's libraries for the `programs`, tells
// `runtime_checked` of it (so that a run stopped by the reference runtime still reports
// the runtime), then checks the reference runtime's.  Throws what each step throws;
// nothing has run yet.
SuitePlan plan_suite(const Options &options, const std::vector<std::string> &all,
                     const std::vector<std::filesystem::path> &programs,
                     const std::function<void(const RuntimeSelection &)> &runtime_checked);

}  // namespace qel
