// Runs every case, each in a child process of its own, several at a time.
#pragma once

#include <chrono>
#include <filesystem>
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
};

// One result per case, in the cases' order.  Throws Interrupted when the tool was
// asked to stop, once every running child has been ended.
std::vector<ProbeResult> run_cases(const std::vector<ProbeCase> &cases, const ProbeSetup &setup);

}  // namespace qel
