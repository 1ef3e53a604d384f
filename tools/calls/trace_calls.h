// A trace read back as the calls it logs, a line each: "qel_idiv(-25, 2) = -12",
// "print(\"abc\")", "qel_error(\"x\") -> exit", "[pid 12] readline() = \"a\"".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// How a traced call ended.
enum class CallEnding {
    returned,    // it came back (with its answer, if it has one)
    exited,      // the run ended through exit during it: " -> exit"
    signalled,   // a signal ended the run during it: " -> signal 11 (Segmentation fault)"
    unfinished,  // its line was never ended: the run ended without exit's hooks (_exit)
};

struct TraceCall {
    std::string process;                 // "[pid 12] " for a process the first one started; else ""
    std::string operation;               // "qel_idiv"
    std::vector<std::string> arguments;  // as the trace shows them: "-25", "\"abc\"", "A1[3]"
    std::optional<std::string> answer;   // what it returned, as shown; none: nothing, or it did not return
    CallEnding ending = CallEnding::returned;
    std::string signal;  // signalled: "11 (Segmentation fault)"
    bool shaped = true;  // false: a line not of the tracer's form, held whole in `operation`

    // "qel_idiv(-25, 2)", with the process's mark before it.
    std::string call_text() const;
    bool ended_run() const { return ending != CallEnding::returned; }
};

// The calls in the trace's order.  A line that is not a call of the tracer's form is
// kept whole as the operation of a call without arguments, so that it still compares.
std::vector<TraceCall> calls_of(std::string_view trace);

}  // namespace qel
