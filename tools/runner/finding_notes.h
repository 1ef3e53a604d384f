// What a finding tells besides its comparison, as facts: a kind of note each, with the
// values it needs.  The writers word them, a line or more each.
#pragma once

#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "call_comparison.h"
#include "forms.h"

namespace qel {

struct Difference;

// A note that holds nothing but its kind.
enum class Remark {
    time_limit,          // the run's time limit is an option of the runner
    capture_limit,       // so is the capture limit of its output
    process_left_ended,  // the program ended while a process it started ran; the runner ended it
    result_line_after,   // a result line follows what a failing program printed: it went on
    no_expected_trace,   // the case has no trace to compare with
    no_trace_file,       // the traced run wrote no trace file
};

// The first byte of stdout that no single choice of forms explains.
struct UnexplainedByte {
    std::size_t offset = 0;
};

// A form the run took that is not ours.
struct FormNotOurs {
    Form form = Form::integer;
    OutputForms forms;  // the run's
};

// A file that the run without a result file left in its working directory.
struct StrayFile {
    std::string name;
};

// The program to run is not there.
struct MissingProgram {
    std::string path;
};

// The run met an outcome the case accepts besides ours; what differs from ours.
struct OtherOutcome {
    std::string about;             // what the runtime chose, as the case says
    std::vector<Difference> ours;  // the findings against ours
};

// The first call of the trace whose arguments, answer or ending differ from the expected.
struct CallDiffers {
    CallDifference difference;
};

// The console call whose output holds the first byte of stdout that differs, and what
// it should write.
struct OutputOfCall {
    std::string call;        // "println(\"\")"
    std::size_t offset = 0;  // where its output starts in stdout
    std::string expected;    // what it writes, under the forms learnt
    std::string actual;      // the bytes of stdout in its place
};

using Note = std::variant<Remark, UnexplainedByte, FormNotOurs, StrayFile, MissingProgram, OtherOutcome,
                          CallDiffers, OutputOfCall>;

}  // namespace qel
