// What every tool that runs cases does around its run, so that each tool's main holds
// only its own work.  Before the run: standard streams held (a closed standard output
// stops the tool, since nobody would learn what it finds), SIGPIPE ignored (a reader that
// leaves shows as a failed write of the report, not as a signal that would leave
// programs running and temporary directories behind), the tool the subreaper of all it
// starts, interrupts caught.  However the run ends, the processes of no run are ended and
// the temporary directories removed.
//
// Exit status: what the run returns; 2 for a usage error (one line with a hint) or any
// other error (one line); 128 + N when signal N stopped it.  Either way a run stopped
// before its end leaves each report file it had begun, saying why.
#pragma once

#include <functional>

#include "case_report.h"
#include "report_files.h"

namespace qel {

inline constexpr int cannot_run_status = 2;

// What the run has come to so far, for the report files written however it ends.
struct ToolRun {
    ReportFiles files;
    RunReport report;
};

int tool_main(const char *tool, const std::function<int(ToolRun &)> &run);

// Throws std::runtime_error once a write of the report to standard output has failed.
void check_standard_output();

}  // namespace qel
