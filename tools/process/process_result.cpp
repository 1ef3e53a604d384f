/*
 * Reduces what was recorded of a run to one RunEnd; passed limits come before exit status or
 * signal.
 */
#include "process.h"

namespace qel {

RunEnd ProcessResult::ending() const {
    if (stdout_exceeded) return RunEnd::stdout_over(*stdout_exceeded);
    if (stderr_exceeded) return RunEnd::stderr_over(*stderr_exceeded);
    if (timed_out) return RunEnd::timed_out_after(*timed_out);
    if (exited) return RunEnd::exited_with(exit_status);
    return RunEnd::killed_by(signal);
}

}  // namespace qel
