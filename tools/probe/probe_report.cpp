#include "probe_report.h"

#include <chrono>

namespace qel {

namespace {

std::string right_answers(const ProbeCase &probe) {
    std::string text;
    for (const std::string &answer : probe.answers) text += (text.empty() ? "" : " or ") + answer;
    return text;
}

// What a case that is not clean showed: the call expected to give one of the right
// answers, or, with none, not to come back.
Finding finding_of(const ProbeCase &probe, const ProbeResult &result) {
    std::string call =
        probe.operation + "(" + probe.arguments + "), " + probe.meaning + ": " + result.what_happened;
    return {"call", "", "", right_answers(probe), result.what_happened, {}, call};
}

// A known finding is a skipped case; one that fails, a failure typed by its class or,
// against a baseline, by how its class changed.
void shape(CaseReport &report, const ProbeResult &result, const Standing &standing, const Baseline *against) {
    std::string in = " in the " + (against ? against->kind : std::string("baseline"));
    std::string verdict = verdict_name(result.verdict);
    if (standing.known_finding()) {
        report.shape = JunitShape::skipped;
        report.message = "known: " + verdict + in + ": " + result.what_happened;
        return;
    }
    if (!standing.fails()) return;
    report.shape = JunitShape::failed;
    report.kind = standing.expected ? standing.change() : verdict;
    report.message = verdict + ": " + result.what_happened;
    if (standing.expected) report.message += " (" + std::string(verdict_name(*standing.expected)) + in + ")";
    if (!report.findings.empty()) report.details = report.findings.front().detail;
    if (std::string(standing.change()) == "improvement" && against && !against->renew_command.empty())
        report.details += (report.details.empty() ? "" : "\n") + renew_line(against->renew_command);
}

}  // namespace

CaseReport report_of(const ProbeCase &probe, const ProbeResult &result, const Standing &standing,
                     const Baseline *against) {
    CaseReport report;
    report.name = probe.name;
    report.group = probe.operation;
    report.verdict = result.verdict;
    report.fails = standing.fails();
    report.seconds = std::chrono::duration<double>(result.elapsed).count();
    report.facts = {{"operation", probe.operation},
                    {"arguments", probe.arguments},
                    {"meaning", probe.meaning},
                    {"what_happened", result.what_happened},
                    {"baseline", standing.expected ? FactValue(std::string(verdict_name(*standing.expected)))
                                                   : FactValue(nullptr)}};
    if (result.verdict != Verdict::clean) report.findings.push_back(finding_of(probe, result));
    shape(report, result, standing, against);
    return report;
}

std::vector<std::pair<std::string, Verdict>> probe_totals() {
    std::vector<std::pair<std::string, Verdict>> totals;
    for (Verdict verdict : all_verdicts) totals.emplace_back(verdict_name(verdict), verdict);
    return totals;
}

}  // namespace qel
