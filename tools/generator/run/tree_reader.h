// Reads a program file that qelgen wrote.  On a file it cannot read or make sense of,
// says so on standard error and ends the process (status usage_status): a program
// file is qelgen's own, so this is a fault of the tool, not of the runtime.
#pragma once

#include "program_tree.h"

namespace qelgen_run {

inline constexpr int usage_status = 2;

// The literals go into the read-only pool (literal_pool.h) before the program starts.
Program read_program(const char *path);

// Frees everything read_program made; the program read is unusable after.
void release_program();

}  // namespace qelgen_run
