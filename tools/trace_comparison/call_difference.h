// Two traces of the same program compared call by call: the first call whose
// arguments, answer or ending differ, in words that name the fault where it was made
// ("qel_idiv(-25, 2) returned -13, expected -12").  The traces are the tracer's, whose
// symbolic names (R1, A1[3], strings by their text) are the same on every run, so that
// two runtimes' traces of one program differ only where the runtimes' answers do.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

struct TracedCall {
    std::string call;    // "qel_idiv(-25, 2)"
    std::string answer;  // "-12"; empty: none shown (a void call, or one that ended the run)
    enum class Ending { returned, ended, cut } ending = Ending::returned;  // cut: no line end
};

// The calls of a trace, in order; lines of other processes ("[pid N] ...") are left out.
std::vector<TracedCall> traced_calls(std::string_view trace);

struct CallDifference {
    std::size_t index = 0;  // of the call in the traces
    std::string text;       // the report's lead line
};

// None when every call agrees, and both traces end at the same call.
std::optional<CallDifference> first_call_difference(std::string_view expected, std::string_view actual);

}  // namespace qel
