// The result model: what the checks found for each program, and its verdict.  The
// writers (the table, JUnit, kept output) only read it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "expectation.h"
#include "verdict.h"

namespace qel {

// The three runs of a program.
enum class RunName { with_file, without_file, traced };

// The run's name in reports and kept files: "with-file", "without-file", "traced".
const char *run_name_text(RunName run);

// How a finding compares what was expected with what was seen.
enum class Compared {
    nothing,  // the finding is told by its notes alone
    bytes,    // two texts: the writers show where they part
    values,   // two values in words: "exit status 3", "00 (1 byte)"
};

// A finding as facts; the writers word it.
struct Difference {
    Level level;                       // the lowest level that it breaks
    std::string what;                  // a few words: "stdout", "exit status", "trace"
    std::string brief;                 // for the program's line: "exit status 3 (ours 70)"
    std::vector<std::string> notes;    // what the comparison does not say, a line each, told first
    bool stopped = false;              // the run did not finish: it timed out, crashed or printed too much
    RunName run = RunName::with_file;  // the run it was found in
    Compared compared = Compared::nothing;
    std::string expected{};            // bytes: the bytes expected; values: the value expected
    std::string actual{};              // likewise what the run gave
    std::size_t first_difference = 0;  // bytes: the offset of the first byte that differs
    bool ours = false;                 // values: the value expected is the reference's own
    bool actual_told = false;          // values: the brief already tells the actual value
    std::string later_stderr{};        // a later run's stderr, its start, when the run ended otherwise
    bool later_stderr_cut = false;     // later_stderr is only the start of it
};

// What one run left, whole, for the kept output.
struct RunOutput {
    RunName run = RunName::with_file;
    std::string out;
    std::string err;
    std::optional<std::string> record;  // the result file's bytes; none: no file
    std::optional<std::string> trace;   // none: no trace file
    std::string command;                // a shell command that repeats the run
};

struct ProgramResult {
    std::string name;
    std::vector<Difference> differences;  // what fails the required level first, the root cause first
    Level judged = Level::reference;      // the level the verdict is given at
    std::string seen;                     // what the run with a result file left
    std::string skipped;                  // the runs not made, and why; empty: none
    std::vector<RunOutput> outputs;       // of the runs made, in the order they are named
    std::string reproduce;                // a shell command that repeats the root cause's run
    double seconds = 0;
    Verdict verdict = Verdict::fail;

    bool meets(Level level) const {
        for (const auto &difference : differences) {
            if (fails(difference, level)) return false;
        }
        return true;
    }
    static bool fails(const Difference &difference, Level level) {
        return level == Level::reference || difference.level == Level::required;
    }
    bool failed_run() const { return verdict_fails(verdict); }
};

// What differed, each kind named once in the order found: "stdout, exit status".
std::string kinds_of(const std::vector<Difference> &differences);

// What went wrong at the level judged, in a line: "differs in stdout, exit status", or,
// when the run did not finish, how it ended first: "timed out after 10 s; differs in
// stdout; later runs skipped"; then, apart, what differs from the reference only:
// "differs in trace; reference also differs: exit status 3 (ours 70), message".
std::string failure_summary(const ProgramResult &result);

// The differences that fail the level judged, and those that differ from the reference only.
std::vector<Difference> failing_differences(const ProgramResult &result);
std::vector<Difference> reference_only_differences(const ProgramResult &result);

// The briefs of the reference-level differences: "exit status 3 (ours 70), message".
std::string reference_briefs(const std::vector<Difference> &differences);

}  // namespace qel
