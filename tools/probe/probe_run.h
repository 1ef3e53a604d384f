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

namespace qel {

struct ProbeSetup {
    std::string call_program;  // qelprobe-call
    // Changes to the children's environment: the runtime to probe.
    std::map<std::string, std::optional<std::string>> environment;
    std::chrono::nanoseconds timeout;
    unsigned jobs;
    // Once this many cases have failed (as `fails` judges them), no case starts; 0: no limit.
    std::size_t max_failures = 0;
    std::function<bool(const ProbeCase &, const ProbeResult &)> fails;
};

// One result per case, in the cases' order; with max_failures, up to the case that
// reached it, or to the first that was not run.  Throws Interrupted when the tool was
// asked to stop, once every running child has been ended.
std::vector<ProbeResult> run_cases(const std::vector<ProbeCase> &cases, const ProbeSetup &setup);

}  // namespace qel
