// What the program hands the console, written (unbuffered) to the file named by
// QELGEN_OUTPUT_LOG before each call, so that the log holds every call begun however
// the run ends.  qelgen learns the output a program means to write from our runtime's
// run of it.  Entries: "T<length>:<bytes>" print's or println's text, "N" println's
// line end, "I<value>;" printint, "R" a readline, "X" a call that must end the run.
#pragma once

#include <stdint.h>

namespace qelgen_run {

inline constexpr const char output_log_variable[] = "QELGEN_OUTPUT_LOG";

void open_output_log();
void log_text(const char *text);
void log_line_end();
void log_int(int32_t value);
void log_readline();
void log_ending();

}  // namespace qelgen_run
