/*
 * Turns the outcome of a seed's run into a CaseReport, and a finished report into a table line.
 * The verdict comes from two facts, whether the seed failed and whether the baseline expected it
 * to. A pass carries only its notes; a failure gets one lead sentence, used both as its message
 * and at the head of its details, followed by the findings and the command to reproduce it.
 */
#include "seed_report.h"

#include "emit_c.h"
#include "escape.h"
#include "generator_options.h"

namespace qel::generator {

namespace {

std::string first_line(const std::string &text) { return text.substr(0, text.find('\n')); }

// Picks the most telling sentence: a generator fault first, then the first differing call, then
// the first line of the first finding. A leading "address" finding goes ahead of the differing
// call.
std::string lead_of(const SeedOutcome &outcome) {
    if (outcome.kind == SeedOutcome::Kind::generator_fault)
        return "generator fault: our runtime does not run this program within the contract: " +
               outcome.generator_fault;
    const std::vector<Finding> &findings = outcome.judgement.findings;
    bool address_refused = !findings.empty() && findings.front().what == "address";
    if (outcome.first_call && !address_refused) return *outcome.first_call;
    if (!findings.empty()) return first_line(findings.front().detail);
    return {};
}

// Puts the margin before each line and ends each with a line end, even a last line that had none.
// A text that already ends in one gains no extra line, and an empty text gives an empty result.
std::string indented(const std::string &text, const std::string &margin) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out += margin + text.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return out;
}

std::string details_of(const SeedOutcome &outcome, const ReportContext &context, const std::string &lead) {
    std::string details = "  " + lead + "\n";
    for (const Finding &finding : outcome.judgement.findings) details += indented(finding.detail, "  ");
    // The forms are optional in a judgement, so this line appears only when they were learnt.
    if (outcome.judgement.forms)
        details += "  forms learnt: printint(-1) writes " + visible(outcome.judgement.forms->int_text(-1)) +
                   ", println ends a line with " + visible(outcome.judgement.forms->line_end) + "\n";
    for (const std::string &note : outcome.judgement.notes) details += "  note: " + note + "\n";
    if (outcome.reduced) {
        details += "  reduced program (its standard input in its second line):\n";
        details += indented(emit_c(*outcome.reduced), "    ");
    }
    // The seed completes the command: a reproduce text ending in "--seed" becomes "--seed 17".
    return details + "  reproduce: " + context.reproduce + " " + std::to_string(outcome.seed) + "\n";
}

// A failure the baseline lists is xfail, and a listed seed that passes is xpass, so a stale
// baseline entry shows up.
Verdict verdict_of(bool failed, bool known) {
    if (known) return failed ? Verdict::xfail : Verdict::xpass;
    return failed ? Verdict::fail : Verdict::pass;
}

}  // namespace

CaseReport seed_case_report(const SeedOutcome &outcome, const ReportContext &context) {
    CaseReport report;
    report.name = seed_name(outcome.seed);
    bool failed = outcome.kind != SeedOutcome::Kind::passed;
    report.verdict = verdict_of(failed, context.known_failing);
    report.fails = verdict_fails(report.verdict);
    report.seconds = outcome.seconds;
    report.facts = {{"seed", static_cast<long long>(outcome.seed)}};
    if (report.verdict == Verdict::xpass) report.message = xpass_meaning;
    if (!failed) {
        for (const std::string &note : outcome.judgement.notes) report.details += "  note: " + note + "\n";
        // A passing seed stops here, xpass included, so its kind and findings stay as CaseReport
        // sets them.
        return report;
    }
    std::string lead = lead_of(outcome);
    report.kind = outcome.kind == SeedOutcome::Kind::generator_fault ? "generator" : "difference";
    if (report.message.empty()) report.message = lead;
    report.details = details_of(outcome, context, lead);
    report.findings = outcome.judgement.findings;
    if (outcome.first_call) {
        // Put in front of the judgement's findings so that the call is read first; the report
        // holds its own copy, and the outcome is left unchanged.
        Finding call{"call", "", "required", "", *outcome.first_call, {}, *outcome.first_call};
        report.findings.insert(report.findings.begin(), call);
    }
    return report;
}

std::string seed_line(const CaseReport &report) {
    std::string line = std::string(verdict_name(report.verdict)) + " " + report.name;
    if (!report.message.empty()) line += "  " + report.message;
    return line + "\n";
}

}  // namespace qel::generator
