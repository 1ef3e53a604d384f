/*
 * Converts a judged ProgramResult into the CaseReport that the report writers share.
 * program_case_report copies the verdict and time, picks a one-line message by verdict, and turns
 * each difference into a Finding with its facts. The longer text comes from details_of for
 * verdicts whose table row is marked as a finding, while a pass may instead get notes on how it
 * departs from the reference.
 */
#include "program_report.h"

#include "finding_text.h"
#include "runs_text.h"
#include "summary_text.h"

namespace qel {

namespace {

// A comparison of two texts, of two values in words, or none.
const char *compared_word(Compared compared) {
    // Status and records share the word "values", so a reader of the report tells them apart by
    // the finding's other fields.
    switch (compared) {
        case Compared::nothing: return "nothing";
        case Compared::bytes: return "bytes";
        case Compared::status:
        case Compared::records: return "values";
    }
    return "nothing";
}

Finding finding_of(const Difference &difference) {
    // The braces fill Finding by position, so their order has to follow its declaration.
    Finding finding{what_text(difference),     run_name_text(difference.run), level_name(difference.level),
                    expected_text(difference), actual_text(difference),       {},
                    detail_text(difference)};
    // An offset means something only where bytes were compared; for other comparisons the fact is
    // left out instead of being given as 0.
    if (difference.compared == Compared::bytes)
        finding.facts.push_back({"first_difference", static_cast<long long>(difference.first_difference)});
    finding.facts.push_back({"compared", std::string(compared_word(difference.compared))});
    finding.facts.push_back({"brief", brief_text(difference)});
    finding.facts.push_back({"notes", note_lines(difference)});
    finding.facts.push_back({"stopped", difference.stopped});
    if (!difference.later_stderr.empty()) finding.facts.push_back({"later_stderr", difference.later_stderr});
    // A text longer than the report shows: its whole size beside the start kept.
    if (difference.expected_size > difference.expected.size())
        finding.facts.push_back({"expected_size", static_cast<long long>(difference.expected_size)});
    // Present only when the text was cut: 100 bytes kept of 5000 add the fact 5000, while a text
    // kept whole adds none.
    if (difference.actual_size > difference.actual.size())
        finding.facts.push_back({"actual_size", static_cast<long long>(difference.actual_size)});
    return finding;
}

// Differences come first, then what was skipped, how to repeat the run and what the program
// checks; parts with nothing to say leave no line.
std::string details_of(const ProgramResult &result) {
    std::string details;
    for (const auto &difference : result.differences)
        details += what_text(difference) + " differs:\n" + detail_text(difference);
    if (result.skipped) details += "skipped: " + skipped_text(result.skipped) + "\n";
    if (!result.reproduce.empty()) details += "reproduce: " + result.reproduce + "\n";
    if (!result.checks.empty()) details += checks_line(result) + "\n";
    return details;
}

// What a pass that differs from the reference says, as the table's line and details do.
void reference_notes(CaseReport &report, const ProgramResult &result) {
    auto only = reference_only_differences(result);
    // A pass without such differences keeps the message it already has and gets no output.
    if (only.empty()) return;
    report.message = "conforms; reference differs: " + reference_briefs(only);
    for (const auto &difference : only)
        report.output +=
            what_text(difference) + " differs from the reference only:\n" + detail_text(difference);
}

// The case's line: why it failed, why it is expected to, or why it fails though it
// passed.
std::string message_of(const ProgramResult &result) {
    // Verdicts without a case of their own, a pass among them, take the failure summary.
    switch (result.verdict) {
        case Verdict::xfail: return "expected to fail: " + failure_summary(result);
        case Verdict::xpass: return xpass_meaning;
        default: return failure_summary(result);
    }
}

}  // namespace

CaseReport program_case_report(const ProgramResult &result) {
    CaseReport report;
    report.name = result.name;
    report.verdict = result.verdict;
    report.fails = result.failed_run();
    report.seconds = result.seconds;
    report.kind = result.verdict == Verdict::xpass ? "xpass" : "difference";
    // Set before reference_notes runs, which replaces it for a pass that differs from the
    // reference.
    report.message = message_of(result);
    if (verdict_row(result.verdict).finding) report.details = details_of(result);
    if (result.verdict == Verdict::pass) reference_notes(report, result);
    report.facts = {{"level", std::string(level_name(result.judged))},
                    {"skipped", skipped_text(result.skipped)},
                    {"reproduce", result.reproduce}};
    // Done for every verdict, so differences recorded on a pass are listed too.
    for (const auto &difference : result.differences) report.findings.push_back(finding_of(difference));
    return report;
}

}  // namespace qel
