// What a generated program handed the console, read from qelgen-run's output log of our
// runtime's run: the pieces of its output in order (forms.h), where each readline came,
// and whether the run reached a call that must end it.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "forms.h"

namespace qel::generator {

struct ProgramOutput {
    std::vector<Segment> segments;
    std::vector<std::size_t> readlines;  // per readline, the segments before it
    bool reached_ending = false;
};

// None when the log cannot be read as qelgen-run writes it.
std::optional<ProgramOutput> read_output_log(std::string_view log);

}  // namespace qel::generator
