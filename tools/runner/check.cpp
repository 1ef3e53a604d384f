/*
 * Takes one expectation from its program file to a verdict. check_program runs the program in a
 * scratch directory, has the runs judged, and may then exchange the differences for those found
 * against a reference runtime. A missing program skips all of that and becomes one difference at
 * the required level, so it reaches its verdict by the same path as the others.
 */
#include "check.h"

#include <chrono>

#include "judge.h"
#include "reference_runtime.h"
#include "reproduce.h"
#include "temporary_directory.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

// Holds only the start of the output but its full size, so that a cut output can be told from a
// whole one.
SeenRun seen_of(const Run &run) {
    const std::string &out = run.process.out;
    return {run.process.ending, run.record, out.substr(0, seen_stdout_kept), out.size()};
}

// What the run left moves into the result: a capture is held once, never copied.
void add_output(std::vector<RunOutput> &outputs, Run &run, RunName which) {
    if (!run.made) return;
    // Must come before the moves below, which take the output, record and trace out of the run.
    std::string command = reproduce_run(run, which);
    outputs.push_back({which, std::move(run.process.out), std::move(run.process.err), std::move(run.record),
                       std::move(run.trace), std::move(command)});
}

std::vector<RunOutput> outputs_of(ProgramRuns &&runs) {
    std::vector<RunOutput> outputs;
    add_output(outputs, runs.with_file, RunName::with_file);
    add_output(outputs, runs.without_file, RunName::without_file);
    add_output(outputs, runs.traced, RunName::traced);
    return outputs;
}

// The same case run against the reference runtime, and the reference level taken from it.
void judge_against_reference(ProgramResult &result, const Expectation &expected, const RunSettings &settings,
                             const Judging &judging, const ProgramRuns &runs) {
    RunSettings theirs = settings;
    // Only called when the optional holds a value; check_program tests it first.
    theirs.environment = *judging.reference_environment;
    TemporaryDirectory scratch;
    ProgramRuns reference = run_program(expected, theirs, scratch.path());
    result.differences = against_reference_runtime(result.differences, runs, reference);
    if (runs.traced.made && reference.traced.made && !result.differences.empty())
        result.traces_beside =
            traces_side_by_side(runs.traced.trace.value_or(""), reference.traced.trace.value_or(""));
}

Verdict verdict_of(bool met, bool expected_to_fail) {
    // An expected failure that meets the level is an xpass, so an outdated entry in the list shows
    // up.
    if (expected_to_fail) return met ? Verdict::xpass : Verdict::xfail;
    return met ? Verdict::pass : Verdict::fail;
}

}  // namespace

ProgramResult check_program(const Expectation &expected, const RunSettings &settings,
                            const Judging &judging) {
    auto start = std::chrono::steady_clock::now();
    ProgramResult result;
    result.name = expected.name;
    result.judged = judging.level;
    fs::path program = settings.program_dir / expected.program;
    if (!fs::exists(program)) {
        result.differences.push_back(Difference{
            Level::required, Aspect::program, RunName::with_file, {MissingProgram{program.string()}}});
    } else {
        TemporaryDirectory scratch;
        ProgramRuns runs = run_program(expected, settings, scratch.path());
        result.differences = judge(expected, runs);
        if (judging.reference_environment) judge_against_reference(result, expected, settings, judging, runs);
        // Copied while the runs are still whole: outputs_of, further down, moves their output
        // away.
        result.seen = seen_of(runs.with_file);
        result.skipped = runs.skipped;
        if (!result.differences.empty())
            result.reproduce = reproduce_command(runs, result.differences.front().run);
        if (settings.outputs_kept) result.outputs = outputs_of(std::move(runs));
    }
    // Looked up by the expectation's name, not its program's, so one case can be expected to fail
    // while others of the same program are not.
    result.verdict =
        verdict_of(result.meets(judging.level), judging.expected_failures.count(expected.name) > 0);
    // Covers the judging and the runs against the reference runtime as well as the program's own.
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

}  // namespace qel
