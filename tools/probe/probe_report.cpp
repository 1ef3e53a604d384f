#include "probe_report.h"

#include <chrono>

namespace qel {

namespace {

std::string right_answers(const ProbeCase &probe) {
    std::string text;
    for (const std::string &answer : probe.answers) text += (text.empty() ? "" : " or ") + answer;
    return text;
}

// What a case whose class is a finding showed: the call expected to give one of the right
// answers, or, with none, not to come back.
Finding finding_of(const ProbeCase &probe, const ProbeResult &result) {
    std::string call =
        probe.operation + "(" + probe.arguments + "), " + probe.meaning + ": " + result.what_happened;
    return {"call", "", "", right_answers(probe), result.what_happened, {}, call};
}

// A known finding says where it is known; one that fails says its class and, against a
// baseline, the class the baseline holds.
std::string message_of(const ProbeResult &result, const Standing &standing, const Baseline *against) {
    std::string in = " in the " + (against ? against->kind : std::string("baseline"));
    std::string verdict = verdict_name(result.verdict);
    if (standing.known_finding()) return "known: " + verdict + in + ": " + result.what_happened;
    if (!standing.fails()) return "";
    std::string message = verdict + ": " + result.what_happened;
    if (standing.expected) message += " (" + std::string(verdict_name(*standing.expected)) + in + ")";
    return message;
}

// A failure's type: its class or, against a baseline, how its class changed.
std::string kind_of(const ProbeResult &result, const Standing &standing) {
    return standing.expected ? standing.change() : verdict_name(result.verdict);
}

// The finding told in full and, for an improvement, the command that renews the baseline.
std::string details_of(const CaseReport &report, const Standing &standing, const Baseline *against) {
    std::string details = report.findings.empty() ? "" : report.findings.front().detail;
    if (std::string(standing.change()) == "improvement" && against && !against->renew_command.empty())
        details += (details.empty() ? "" : "\n") + renew_line(against->renew_command);
    return details;
}

}  // namespace

CaseReport probe_case_report(const ProbeCase &probe, const ProbeResult &result, const Standing &standing,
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
    if (verdict_row(result.verdict).finding) report.findings.push_back(finding_of(probe, result));
    report.message = message_of(result, standing, against);
    report.kind = kind_of(result, standing);
    report.details = details_of(report, standing, against);
    return report;
}

}  // namespace qel
