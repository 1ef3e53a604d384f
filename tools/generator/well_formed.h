// Whether a program still makes sense after the reducer changed it: every local read
// after a statement that gives it a value, in a scope that holds it; whether it ends in
// a failing call.
#pragma once

#include "program.h"

namespace qel::generator {

bool well_formed(const Program &program);

// Whether _qel_main makes, at its top level, a call that must end the run.
bool ends_in_failing_call(const Program &program);

}  // namespace qel::generator
