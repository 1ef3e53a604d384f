// The probe's report for people: a line per case, grouped by operation, then the summary table
// (operation x class) and the totals line.
#pragma once

#include <string>
#include <vector>

#include "baseline.h"
#include "probe_case.h"

namespace qel {

// How the case lines are shown: with each case's time, only those that fail the run, the
// classes in colour.
struct ProbeStyle {
    bool verbose = false;
    bool quiet = false;
    bool color = false;
};

std::string case_lines(const std::vector<ProbeCase> &cases, const std::vector<ProbeResult> &results,
                       const std::vector<Standing> &standings, const ProbeStyle &style);
std::string summary_table(const std::vector<ProbeCase> &cases, const std::vector<ProbeResult> &results);
std::string totals_line(const std::vector<ProbeResult> &results);  // "70 clean, 3 accepted, ..."

// The whole report after the run: the case lines, the summary table, the totals, how
// many cases were not run and why, and, against a baseline, each change (all_cases:
// every case the probe has, to tell a name of the baseline that is none).
struct ProbeOutcome {
    const std::vector<ProbeCase> &cases;  // those run, in order
    const std::vector<ProbeResult> &results;
    std::size_t not_run;
    std::string not_run_reason;
};
std::string probe_text(const ProbeOutcome &outcome, const Baseline *baseline,
                       const std::vector<ProbeCase> &all_cases, const ProbeStyle &style);

}  // namespace qel
