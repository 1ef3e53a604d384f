// Where a run's trace first parts from the trace expected of it, call by call: the
// first call whose arguments, answer or ending differ, as facts.  Whether a call that
// ended the run did so through exit, by a signal or without exit's hooks is the
// runtime's choice, and no difference; that it ended the run, or returned, is not.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "trace_calls.h"

namespace qel {

// A string argument that differs where it was an earlier call's answer: the string that
// call returned has changed since, and holds what another call returned, if any did.
struct ChangedString {
    TraceCall made_by;                  // the call that returned it
    std::size_t made_by_ordinal = 0;    // 1 for the first call of its operation
    std::optional<TraceCall> now_from;  // a later call that returned what it holds now
    std::size_t now_from_ordinal = 0;
};

struct CallDifference {
    enum class Kind {
        call,      // another call, or the same operation with other arguments
        answer,    // the same call returned another answer
        returned,  // the call returned where it must end the run
        ended,     // the call ended the run where it must return
        missing,   // the run made no more calls where one was expected
        extra,     // a call after the last one expected
    };
    Kind kind = Kind::call;
    std::size_t index = 0;              // of the call in both traces, from 0
    std::optional<TraceCall> expected;  // none for an extra call
    std::optional<TraceCall> actual;    // none for a missing call
    std::optional<TraceCall> previous;  // missing: the last call the run made, if any
    std::optional<ChangedString> changed;
};

// None when every call agrees.
std::optional<CallDifference> first_call_difference(const std::vector<TraceCall> &expected,
                                                    const std::vector<TraceCall> &actual);

}  // namespace qel
