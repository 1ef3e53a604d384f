// A failing program made as small as it still fails: statements and whole blocks
// dropped, then int expressions put in place of those they are part of, keeping each
// change only when the program still makes sense and `still_fails` says that it still
// runs within the contract on our runtime and fails the same way on the candidate.
#pragma once

#include <functional>

#include "program.h"

namespace qel::generator {

inline constexpr int most_reduction_trials = 400;

Program reduce(const Program &failing, const std::function<bool(const Program &)> &still_fails,
               int most_trials = most_reduction_trials);

}  // namespace qel::generator
