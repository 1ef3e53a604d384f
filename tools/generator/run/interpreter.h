// Runs a generated program, making exactly the calls into the runtime, console and
// text libraries that the program compiled would make, in the same order.  Every
// address the runtime hands out is checked before it is used: a record's block
// aligned for its widest field, an element's address for the element's size.
#pragma once

#include <stdint.h>

#include "program_tree.h"

namespace qelgen_run {

// _qel_main's result.
int32_t run_program(const Program &program);

}  // namespace qelgen_run
