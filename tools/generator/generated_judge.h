// A generated program's run judged by the rules of the required level, against what our
// runtime's run of it (the oracle) shows the program means to do.  A returning program:
// stdout exactly the program's output under one int form and one line end learnt from
// the run, the result record, exit status 0, empty stderr.  A program that ends in a
// failing call: the output before the call kept, nothing of what follows it, no result
// record completed, a failure status.  What the description leaves open (the forms, a
// failure's message and status, a last line without a line end) is a note.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "case_report.h"
#include "forms.h"
#include "generated_run.h"
#include "program.h"

namespace qel::generator {

struct ExpectedOutcome {
    bool fails = false;
    std::vector<Segment> segments;  // all of stdout (with the result line), or what comes before the ending
    // Of a last line without a line end: the segments before the readline that reads it.
    std::optional<std::size_t> before_open_readline;
    std::string record;  // of a returning program
};

// What our runtime's run shows, or, when it did not run the program within the
// contract, why: a fault of the generator.
std::variant<ExpectedOutcome, std::string> expected_outcome(const Program &program,
                                                            const GeneratedRun &oracle);

struct Judgement {
    std::vector<Finding> findings;  // none: it passes
    std::vector<std::string> notes;
    std::optional<OutputForms> forms;  // learnt from the run
};

Judgement judge_run(const ExpectedOutcome &expected, const GeneratedRun &run);

// qelgen-run's own line when it found an address that breaks the contract.
std::optional<std::string> address_check_failure(const GeneratedRun &run);

}  // namespace qel::generator
