// What a case's run says about the runtime.
#pragma once

#include <optional>
#include <string>

#include "probe_case.h"
#include "process.h"

namespace qel {

// returned: what the call gave back, when it came back at all.
//   hung         the run passed its time limit, or wrote without bound
//   accepted     the call came back, or the run ended with status 0 inside it
//   crashed      a signal other than SIGABRT (a deliberate abort) ended the run, or a
//                sanitizer's report did
//   lost output  it ended, but what was printed before is gone, or nothing says why
//   clean        it ended with a nonzero status or SIGABRT, with a message on stdout or
//                stderr, and what was printed before is all there; or the call gave
//                back the case's right answer
ProbeResult classify(const ProbeCase &probe, const ProcessResult &run,
                     const std::optional<std::string> &returned);

}  // namespace qel
