// Where the trace goes: the file named by QEL_TRACE_FILE, or standard error.  Every
// line is written with write(2) in two parts, the call before it is forwarded and the
// rest after it returns, so that nothing waits in a buffer when the run ends during a
// call.  A write that fails is reported once, on standard error and to qeltrace.
// qeltrace, or else the first traced process, empties the trace, and every traced
// process adds to it; the lines of a process that the first to make a call starts (or
// forks) begin with "[pid N] ".
#pragma once

#include <cstddef>
#include <string_view>

namespace qel::trace_output {

// Opens the trace; when it cannot be opened, says so and ends the process with
// trace_report::trace_failure_status.
void open();

void begin_call(std::string_view call);  // "name(args)", before the call is forwarded
void end_call(std::string_view tail);    // "" or " = result", then the line feed

// Ends the line of the call in progress, if there is one, with the tail and a line feed.
// Async-signal-safe: called from exit and from fatal signal handlers.
void end_interrupted_call(const char *tail, std::size_t length);

}  // namespace qel::trace_output
