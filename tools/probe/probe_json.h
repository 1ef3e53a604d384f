// The probe's results as JSON: a member per case with its class and what happened, and
// whether it fails the run; or, for a probe that could not run as asked, why.
#pragma once

#include <string>
#include <vector>

#include "baseline.h"
#include "probe_case.h"

namespace qel {

struct ProbeJsonRun {
    std::string runtime;               // the runtime's description; empty: not chosen
    std::vector<std::string> not_run;  // the cases chosen but not started
    std::string not_run_reason;
};

std::string probe_json(const std::vector<ProbeCase> &cases, const std::vector<ProbeResult> &results,
                       const std::vector<Standing> &standings, const ProbeJsonRun &run);

std::string probe_error_json(const std::string &why, const std::string &runtime);

}  // namespace qel
