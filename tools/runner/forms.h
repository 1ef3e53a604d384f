// The output forms a runtime chooses for itself: the text printint writes around an int's
// decimal text, and the line end println writes.  A run must keep each form throughout;
// the forms are learnt from the run's stdout, given the console calls the program makes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

struct OutputForms {
    std::string int_prefix;       // holds no digit and no CR or LF
    std::string int_suffix;       // likewise
    std::string line_end = "\n";  // a non-empty run of CR and LF
    bool plus_sign = false;       // a non-negative int is written with a '+' before its digits

    bool operator==(const OutputForms &) const = default;
    std::string int_text(int value) const;  // "<-1>" for the prefix "<" and the suffix ">"
};

// One piece of a program's console output: fixed text (print, println's text, the
// result line), an int that printint writes, or the line end of a println.
struct Segment {
    enum class Kind { text, integer, line_end };
    Kind kind = Kind::text;
    std::string text;
    int value = 0;
};

// The console output of the print, println and printint calls in a trace, in order;
// none when a call's string is cut short in the trace or cannot be read.
std::optional<std::vector<Segment>> console_output_of(std::string_view trace);

// Whether the output leaves a form to the runtime at all.
bool has_open_forms(const std::vector<Segment> &segments);

std::string render(const std::vector<Segment> &segments, const OutputForms &forms);

struct FormMatch {
    bool matched = false;
    OutputForms forms;         // matched: the forms that explain the output
    std::size_t length = 0;    // matched: the bytes of the output explained
    std::size_t furthest = 0;  // not matched: the first byte the choice that explained the most fails at
    OutputForms partial;       // not matched: the forms learnt up to that byte (the rest ours)
    std::size_t steps = 0;     // the work the search did: bytes compared and choices tried
};

// Finds the forms under which the segments give exactly `output`, or, with
// prefix_only, its beginning (a failing run's output may go on with a message).  When
// none do, the partial forms are those of the choice that explained the most segments
// (then bytes): forms learnt from the output where they were first needed, never a form
// that took in the text of the segments after it.  Throws Interrupted (interruption.h)
// when the tool is asked to stop.
FormMatch learn_forms(const std::vector<Segment> &segments, std::string_view output, bool prefix_only);

// The two forms a runtime chooses: printint's text around an int, println's line end.
enum class Form { integer, line_end };

// The forms in which `forms` are not ours, printint's first.
std::vector<Form> forms_not_ours(const OutputForms &forms);

}  // namespace qel
