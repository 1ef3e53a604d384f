// What the preload library tells qeltrace about a run, one byte per fact, through the
// pipe that trace_variables::report_descriptor names.  Each byte is written when it
// happens, by whichever traced process it happens in, so qeltrace learns it however
// the run then ends.
#pragma once

namespace qel::trace_report {

inline constexpr char tracer_loaded = 'l';  // the library has started in a process
inline constexpr char call_traced = 'c';    // the first traced call has been written
inline constexpr char write_failed = 'w';   // the trace could not be opened or written

// The status of a traced run whose trace could not be written, or was never begun.
inline constexpr int trace_failure_status = 125;

}  // namespace qel::trace_report
