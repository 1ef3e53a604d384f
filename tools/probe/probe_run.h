// Runs every case, each in a child process of its own, several at a time.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "probe_case.h"
#include "scheduler.h"

namespace qel {

struct ProbeSetup {
    std::string call_program;  // qelprobe-call
    // Changes to the children's environment: the runtime to probe.
    std::map<std::string, std::optional<std::string>> environment;
    std::chrono::nanoseconds timeout;
    // Once limits.max_failures cases have failed (as `fails` judges them), no case starts.
    SchedulerLimits limits;
    std::function<bool(const ProbeCase &, const ProbeResult &)> fails;
    // Each case's result, in the cases' order; with max_failures, up to the case that
    // reached it.
    std::function<void(std::size_t index, ProbeResult result)> on_result;
};

// Throws Interrupted when the tool was asked to stop, once every running child has been
// ended.
SchedulerOutcome run_cases(const std::vector<ProbeCase> &cases, const ProbeSetup &setup);

}  // namespace qel
