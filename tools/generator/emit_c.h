// A generated program as the source of one of the suite's programs: the same calls in
// the same order, each call's result held in its own intermediate (_qelt__tmp_N,
// counted through the whole program), locals _qelv_, the program's functions, record
// types and fields _qel_; its standard input in a comment at the top.
#pragma once

#include <string>

#include "program.h"

namespace qel::generator {

std::string emit_c(const Program &program);

}  // namespace qel::generator
