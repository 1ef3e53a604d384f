// The result model: what the checks found for each program, and its verdict.  The
// writers (the table, JUnit, kept output) only read it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "expectation.h"
#include "finding_notes.h"
#include "run_end.h"
#include "verdict.h"

namespace qel {

// The three runs of a program.
enum class RunName { with_file, without_file, traced };

// The run's name in reports and kept files: "with-file", "without-file", "traced".
const char *run_name_text(RunName run);

// What a finding is about.  With the run it was found in, it names the finding:
// "exit status without QEL_RESULT_FILE".
enum class Aspect {
    program,          // the program to run is not there
    time,             // the run passed its time limit
    output_size,      // the run wrote more than the capture limit
    exit_status,      // how the run ended
    processes_left,   // a process the program started still ran when it ended
    standard_output,  // stdout, against the expected or, without a result file, the first run's
    standard_error,   // stderr
    result_record,    // the result file
    file_made,        // a file made by the run without a result file
    trace,            // the traced run's trace
    trace_ending,     // the trace, where only how its last call ended differs
    outcome,          // the run met an outcome the case accepts besides ours
};

// How a finding compares what was expected with what was seen.
enum class Compared {
    nothing,  // the finding is told by its notes alone
    bytes,    // two texts: the writers show where they part
    status,   // how the run ended against the exit status expected
    records,  // the result file against the records accepted
};

// A finding as facts; the writers word them.
struct Difference {
    Level level;                       // the lowest level that it breaks
    Aspect aspect;                     // what it is about
    RunName run = RunName::with_file;  // the run it was found in
    std::vector<Note> notes{};         // what the comparison does not say, told first
    bool stopped = false;              // the run did not finish: it timed out, crashed or printed too much
    Compared compared = Compared::nothing;  // what it compares, told after the notes
    std::string expected{};                 // bytes: the bytes expected
    std::string actual{};                   // bytes: the bytes the run gave
    std::size_t first_difference = 0;       // bytes: the offset of the first byte that differs
    // bytes: the sizes of the whole texts, when larger than expected and actual: those
    // hold only their start when a text goes on past what a report shows (shown_part)
    std::size_t expected_size = 0;
    std::size_t actual_size = 0;
    std::optional<RunEnd> ended{};                // time, output size, exit status: how the run ended
    std::optional<int> expected_status{};         // status: the one expected; none: any failure
    std::vector<std::string> expected_records{};  // records: the result file's contents accepted
    std::optional<std::string> actual_record{};   // records: the file's bytes; none: no file
    std::string later_stderr{};              // a later run's stderr, its start, when the run ended otherwise
    bool later_stderr_cut = false;           // later_stderr is only the start of it
    bool against_reference_runtime = false;  // what was expected is another runtime's run, not ours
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

// How the run with a result file went, as the program's line and the heading of its
// details tell it.
struct SeenRun {
    RunEnd ended{};                       // how it ended
    std::optional<std::string> record{};  // the result file's bytes; none: no file
    std::string stdout_start{};           // the start of its stdout, at most seen_stdout_kept bytes
    std::size_t stdout_size = 0;          // the size of its whole stdout
};

// How much of the first run's stdout is kept for its line.
inline constexpr std::size_t seen_stdout_kept = 48;

// The later runs not made, because the run with a result file ended in a way they
// would only repeat.
struct SkippedRuns {
    std::vector<RunName> runs{};  // in the order they are named
    RunEnd first_ended{};         // how the run with a result file ended
};

struct ProgramResult {
    std::string name;
    std::vector<Difference> differences;  // what fails the required level first, the root cause first
    Level judged = Level::reference;      // the level the verdict is given at
    std::optional<SeenRun> seen;          // none: the program was not run
    std::optional<SkippedRuns> skipped;   // none: every run was made
    std::vector<RunOutput> outputs;       // of the runs made, in the order they are named; none unless kept
    std::string reproduce;                // a shell command that repeats the root cause's run
    std::string traces_beside;            // against a reference runtime: both traces, side by side
    std::string checks;                   // what the program checks; empty when not said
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
    // Lets go of the bytes the runs left, once they are kept: the runs stay listed.
    void release_outputs();
};

// The differences that fail the level judged, and those that differ from the reference only.
std::vector<Difference> failing_differences(const ProgramResult &result);
std::vector<Difference> reference_only_differences(const ProgramResult &result);

}  // namespace qel
