// What a run of cases came to, as every writer of every tool reads it: for each case its
// name, its code (whose row tells how it shows), whether it fails the run, its findings as
// facts and the tool's words for people; for the run, the cases chosen and not run, and
// why it stopped if it did.  The tools build it from their own results as each case is
// handed on; the writers (JUnit, JSON) only read it.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "verdict.h"

namespace qel {

// A value a machine reads back as it is: a JSON string, number, boolean, list of
// strings, or null.
using FactValue = std::variant<std::nullptr_t, bool, long long, std::string, std::vector<std::string>>;

// A fact a tool knows beside those every tool has: {"operation", "qel_idiv"}.
struct Fact {
    std::string name;
    FactValue value;
};

// Something a case showed that it should not have.
struct Finding {
    std::string what;      // "stdout", "exit status", "call"
    std::string run;       // the run it was seen in, "with-file"; empty: the case runs once
    std::string level;     // the lowest level it breaks, "required"; empty: the tool has no levels
    std::string expected;  // what was expected: bytes, or a value in words; empty: nothing said
    std::string actual;    // what was seen
    std::vector<Fact> facts;
    std::string detail;  // the finding told in lines, for people
};

struct CaseReport {
    std::string name;
    std::string group;  // where it sits under the suite, "qel_idiv"; empty: the suite itself
    Verdict verdict = Verdict::pass;
    bool fails = false;   // whether it fails the run: the verdict's say, unless a baseline has another
    std::string message;  // why it failed or was skipped, in a line
    // Read only when the case fails the run: the failure's type, "difference",
    // "regression", and the whole story, for the failure's body.
    std::string kind;
    std::string details;
    std::string output;  // what a case that passed has to say, for JUnit's system-out
    double seconds = 0;
    std::vector<Fact> facts;
    std::vector<Finding> findings;
};

// What names the run's suite, the same in every report: its name and its properties
// (the runtime line, the level), so that the reports of a matrix of runtimes do not
// collide.
struct JunitSuite {
    std::string name;
    std::vector<std::pair<std::string, std::string>> properties;
};

struct RunReport {
    std::string tool;  // "qelsuite"
    JunitSuite suite;  // its name and properties: the runtime, the level
    std::vector<CaseReport> cases;
    // Every case the run chose, by name and group, in the order they run.
    std::vector<std::pair<std::string, std::string>> chosen;
    // The cases chosen but not reported, by name and group, and why.
    std::vector<std::pair<std::string, std::string>> not_run;
    std::string not_run_reason;
    std::size_t not_started = 0;  // of those not reported, the ones that never started
    // The verdicts the tool counts, in order; the writers count the cases of each under
    // its row's name, and add "not_run".
    std::vector<Verdict> totals;
    std::string error;  // why the run could not go on; empty: it went to its end

    bool fails() const;
    // Lists the cases chosen but not reported as not run, for the reason given; a run
    // that stops (a signal, an error) lists them as one that ends at a failure limit does.
    void list_not_run(const std::string &reason);
};

}  // namespace qel
