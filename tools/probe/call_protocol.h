// What qelprobe-call and qelprobe agree on, besides the table it lists: how far a case's
// run got, recorded in the file $QELPROBE_RECORD, and the markers that part the
// streams' output of loading and starting the runtime from the output of the case.
//
// The record file, written line by line as the run goes, so that whatever ends the
// run, the lines already written stay:
//   started            main began: the libraries loaded
//   calling            the runtime is started and the earlier output printed; the call
//                      follows
//   returned...        the call came back: the line says what it gave back
//                      ("returned 3", "returned the string \"ab\"")
// No file at all: the run ended while the libraries loaded, before main.
#pragma once

namespace probe_protocol {

inline constexpr const char record_variable[] = "QELPROBE_RECORD";
inline constexpr const char started_line[] = "started\n";
inline constexpr const char calling_line[] = "calling\n";
inline constexpr const char returned_prefix[] = "returned";

// Written on stdout and on stderr once the runtime has started, before the earlier
// output: whatever stands before it came from loading or starting the runtime.
inline constexpr const char stream_marker[] = "<qelprobe-call: the case's output follows>\n";

}  // namespace probe_protocol
