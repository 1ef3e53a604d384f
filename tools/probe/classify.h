// What a case's run says about the runtime.
#pragma once

#include "call_record.h"
#include "probe_case.h"
#include "process.h"

namespace qel {

//   hung         the run passed its time limit, or wrote without bound
//   crashed      a signal other than SIGABRT (a deliberate abort) ended the run, or a
//                sanitizer's report did, whenever it came
//   wrong        the call came back with an answer other than the right ones, where the
//                description fixes the answer; or a call within the contract did not
//                come back; or one that must end the run came back, or ended it with
//                status 0; or the run ended where no call had gone wrong: while the
//                libraries loaded, before the call, after a right answer
//   accepted     a call outside the contract came back, or ended the run with status 0
//   lost output  it ended, but what was printed before is gone, or nothing says why
//   clean        the call gave back a right answer and the run went on to its end; or
//                a call that may fail ended the run with a nonzero status or SIGABRT,
//                with a message on stdout or stderr, and what was printed before is all
//                there
ProbeResult classify(const ProbeCase &probe, const CallRecord &call, const ProcessResult &run);

}  // namespace qel
