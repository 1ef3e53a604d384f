// What the preload library tells qeltrace about a run, one byte per fact, through the
// pipe whose descriptor qeltrace names in QEL_TRACE_REPORT_FD.  Each byte is written
// when it happens, so qeltrace learns it however the run then ends.
#pragma once

namespace qel::trace_report {

inline constexpr const char *descriptor_variable = "QEL_TRACE_REPORT_FD";
inline constexpr char call_traced = 'c';   // the first traced call has been written
inline constexpr char write_failed = 'w';  // the trace could not be opened or written

// The status of a traced run whose trace could not be written.
inline constexpr int trace_failure_status = 125;

}  // namespace qel::trace_report
