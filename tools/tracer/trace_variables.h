// The environment through which qeltrace, the preload library and every traced process
// a program starts find one another.
#pragma once

namespace qel::trace_variables {

// The trace's file; without it, standard error.
inline constexpr const char *trace_file = "QEL_TRACE_FILE";

// Set once the trace file has been emptied for the run, by qeltrace before the program
// starts or else by the first traced process: every traced process then adds to it, a
// second program that a wrapper runs as well as a process that the first one starts.
inline constexpr const char *trace_begun = "QEL_TRACE_BEGUN";

// Set by the first traced process that makes a call (to its pid) for the processes it
// starts: they mark their lines.
inline constexpr const char *first_process = "QEL_TRACE_FIRST_PROCESS";

// "FD:INODE": the write end of qeltrace's report pipe (report_channel.h).  The inode
// tells a descendant that the descriptor it inherited is still that pipe.
inline constexpr const char *report_descriptor = "QEL_TRACE_REPORT_FD";

// "/proc/PID/fd/N": qeltrace's read end of that pipe, through which a traced process
// whose descriptor for it was closed opens the pipe again for writing.
inline constexpr const char *report_path = "QEL_TRACE_REPORT_PATH";

}  // namespace qel::trace_variables
