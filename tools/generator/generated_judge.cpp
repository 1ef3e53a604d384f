/*
 * Decides whether a run of a generated program behaved as it must, measured against an oracle's
 * run of the same program. expected_outcome first checks the oracle's run and turns its output log
 * and result record into an ExpectedOutcome, or gives the reason why it can't be used. judge_run
 * then compares another run with that outcome, along one path for programs that return and another
 * for those that must fail. Breaches become findings, while differences left open become notes.
 */
#include "generated_judge.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "escape.h"
#include "program_output.h"
#include "text_difference.h"

namespace qel::generator {

namespace {

constexpr int check_failed_status = 99;  // qelgen-run's, for an address it refused
// A status byte followed by a 32-bit result.
constexpr std::size_t record_size = 5;

bool failed_run(const ProcessResult &process) { return !process.ending.succeeded(); }

// The record must have its full size, which returning_fault checks beforehand. The result is read
// in the machine's byte order: on a little-endian one, 00 2a 00 00 00 gives "42" and a line end.
std::string result_line(const std::string &record) {
    std::int32_t value = 0;
    std::memcpy(&value, record.data() + 1, sizeof value);
    return std::to_string(value) + "\n";
}

// For the input "a\nb" there are two lines, one ended and one open. If the log shows two
// readlines, the last of them met the open line, and its place among the segments is returned.
// With fewer readlines the program didn't get that far, and the result is empty.
std::optional<std::size_t> open_readline(const ProgramOutput &output, const std::string &input) {
    bool ends_a_line = input.empty() || input.back() == '\n';
    std::size_t lines =
        static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n')) + (ends_a_line ? 0 : 1);
    if (ends_a_line || output.readlines.size() != lines) return std::nullopt;
    return output.readlines.back();
}

std::optional<std::string> returning_fault(const GeneratedRun &oracle, const ProgramOutput &output) {
    const ProcessResult &process = oracle.process;
    if (!process.ending.succeeded()) return "it did not return: " + process.how_it_ended();
    if (!process.err.empty()) return "it wrote on stderr: " + visible(process.err);
    // expected_outcome dereferences the record and decodes its result once this function finds no
    // fault, so both its presence and its size must be settled here.
    if (!oracle.record || oracle.record->size() != record_size || (*oracle.record)[0] != 0)
        return "its result record is not 5 bytes with status 0";
    if (output.reached_ending) return "it went on after a call that must end the run";
    return std::nullopt;
}

std::optional<std::string> failing_fault(const GeneratedRun &oracle, const ProgramOutput &output) {
    if (!failed_run(oracle.process)) return "it did not fail: " + oracle.process.how_it_ended();
    // A failure counts only if the run got as far as the call meant to fail; an earlier one says
    // something else went wrong.
    if (!output.reached_ending) return "it failed before its failing call: " + oracle.process.how_it_ended();
    if (oracle.record && oracle.record->size() == record_size) return "it completed its result record";
    return std::nullopt;
}

Finding finding(std::string what, std::string expected, std::string actual, std::string detail) {
    return Finding{std::move(what),   "", "required",       std::move(expected),
                   std::move(actual), {}, std::move(detail)};
}

std::string forms_text(const OutputForms &forms) {
    return "printint(-1) writes " + visible(forms.int_text(-1)) + ", println ends a line with " +
           visible(forms.line_end);
}

// Forms that differ from ours are allowed as long as the whole output keeps to them, so they give
// a note and not a finding.
void note_forms(const OutputForms &forms, Judgement &judgement) {
    judgement.forms = forms;
    if (!forms_not_ours(forms).empty())
        judgement.notes.push_back("forms of its own (open): " + forms_text(forms));
}

Finding stdout_finding(const std::vector<Segment> &segments, const FormMatch &match, const std::string &out) {
    // Rendered in the forms of the partial match, so that a permitted difference in form doesn't
    // hide the real one in the comparison.
    std::string expected = render(segments, match.partial);
    return finding("stdout", expected, out,
                   "no single form of printint and println explains byte " + std::to_string(match.furthest) +
                       " of stdout\n" + describe_text_difference(expected, out));
}

// Accepts a run that failed at the readline of an unfinished last line: its stdout must match the
// segments that come before that readline. It adds the note itself, and the callers then stop
// judging.
bool ended_at_open_readline(const ExpectedOutcome &expected, const GeneratedRun &run, Judgement &judgement) {
    if (!expected.before_open_readline || !failed_run(run.process)) return false;
    std::vector<Segment> before(
        expected.segments.begin(),
        expected.segments.begin() + static_cast<long>(*expected.before_open_readline));
    FormMatch match = learn_forms(before, run.process.out, true);
    if (!match.matched) return false;
    judgement.notes.push_back("ended the run in the readline of a last line without a line end (open): " +
                              run.process.how_it_ended());
    return true;
}

void judge_returning(const ExpectedOutcome &expected, const GeneratedRun &run, Judgement &judgement) {
    const ProcessResult &process = run.process;
    FormMatch match = learn_forms(expected.segments, process.out, false);
    if (!match.matched) {
        // Returns before the checks below, since a run that ended in that readline would break the
        // exit status and record checks as well.
        if (ended_at_open_readline(expected, run, judgement)) return;
        judgement.findings.push_back(stdout_finding(expected.segments, match, process.out));
    } else {
        note_forms(match.forms, judgement);
    }
    // The remaining checks don't depend on each other, so one run can yield several findings.
    if (!process.ending.succeeded())
        judgement.findings.push_back(
            finding("exit status", "exit status 0", process.how_it_ended(),
                    "expected exit status 0, the run ended with " + process.how_it_ended()));
    if (!process.err.empty())
        judgement.findings.push_back(
            finding("stderr", "", process.err, "stderr is not empty: " + visible(process.err)));
    // A missing file is compared as an empty record, which can't equal the expected five bytes;
    // the detail still tells the two cases apart.
    std::string record = run.record.value_or("");
    if (record != expected.record)
        judgement.findings.push_back(finding("result record", hex_bytes(expected.record), hex_bytes(record),
                                             "result record: expected " + hex_bytes(expected.record) +
                                                 ", got " +
                                                 (run.record ? hex_bytes(record) : std::string("no file"))));
}

void judge_failing(const ExpectedOutcome &expected, const GeneratedRun &run, Judgement &judgement) {
    const ProcessResult &process = run.process;
    FormMatch match = learn_forms(expected.segments, process.out, true);
    if (!match.matched) {
        if (ended_at_open_readline(expected, run, judgement)) return;
        judgement.findings.push_back(stdout_finding(expected.segments, match, process.out));
    } else {
        note_forms(match.forms, judgement);
        // Output past the match may be the run's own failure message, so it becomes a finding only
        // if it holds the text placed after the failing call. Stderr isn't compared either.
        std::string after = process.out.substr(match.length);
        if (after.find(never_printed) != std::string::npos)
            judgement.findings.push_back(finding(
                "stdout", "", after, "output after the call that must end the run: " + visible(after)));
    }
    if (!failed_run(process))
        judgement.findings.push_back(
            finding("exit status", "a failure status", process.how_it_ended(),
                    "the run must fail, and it ended with " + process.how_it_ended()));
    // A record that is missing or cut short is accepted; one of full size means the program got to
    // the point of returning.
    if (run.record && run.record->size() == record_size)
        judgement.findings.push_back(finding("result record", "not completed", hex_bytes(*run.record),
                                             "the result record was completed: " + hex_bytes(*run.record)));
    if (judgement.findings.empty())
        judgement.notes.push_back("failed its own way (open): " + process.how_it_ended());
}

}  // namespace

std::variant<ExpectedOutcome, std::string> expected_outcome(const Program &program,
                                                            const GeneratedRun &oracle) {
    std::optional<ProgramOutput> output = read_output_log(oracle.output_log.value_or(""));
    if (!output) return std::string("its output log cannot be read");
    // Comes before the general checks, so that a refused address is reported with its own message
    // and not as a mere failure to return.
    if (auto check = address_check_failure(oracle)) return *check;
    std::optional<std::string> fault =
        program.ends_in_failure ? failing_fault(oracle, *output) : returning_fault(oracle, *output);
    if (fault) return *fault;
    ExpectedOutcome expected;
    expected.fails = program.ends_in_failure;
    expected.segments = output->segments;
    expected.before_open_readline = open_readline(*output, program.standard_input);
    if (!expected.fails) {
        expected.record = *oracle.record;
        // A returning program's stdout ends with its result on a line, which the output log's
        // segments don't include.
        expected.segments.push_back({Segment::Kind::text, result_line(expected.record), 0});
    }
    // The oracle's stdout is tested against its own log, and here the forms must be ours, since
    // this outcome is the measure for other runs.
    FormMatch ours = learn_forms(expected.segments, oracle.process.out, expected.fails);
    if (!ours.matched || !forms_not_ours(ours.forms).empty())
        return "its stdout is not the program's output: " + visible(oracle.process.out.substr(0, 200));
    return expected;
}

std::optional<std::string> address_check_failure(const GeneratedRun &run) {
    constexpr std::string_view prefix = "qelgen-run: ";
    const std::string &err = run.process.err;
    std::size_t at = err.find(prefix);
    // Both signs are needed, because a program could exit with 99 or write the prefix for reasons
    // of its own.
    if (run.process.ending.exit_status() != check_failed_status || at == std::string::npos)
        return std::nullopt;
    std::size_t start = at + prefix.size();
    // Takes the rest of the line after the prefix. Without a line end, find gives npos, and substr
    // cuts the oversized length down to the end of the text.
    return err.substr(start, err.find('\n', start) - start);
}

Judgement judge_run(const ExpectedOutcome &expected, const GeneratedRun &run) {
    Judgement judgement;
    // A refused address is reported alone, since the stdout, status and record of such a run would
    // only add findings that follow from it.
    if (std::optional<std::string> check = address_check_failure(run)) {
        judgement.findings.push_back(finding("address", "", *check, *check));
        return judgement;
    }
    if (expected.fails) {
        judge_failing(expected, run, judgement);
    } else {
        judge_returning(expected, run, judgement);
    }
    return judgement;
}

}  // namespace qel::generator
