// What a case came to, one type for every tool that runs cases, and one row for each code
// that says all the writers need of it: its label, its name among the totals, whether it
// fails the run and whether it is a finding.  A suite program's case comes to PASS, FAIL,
// XFAIL or XPASS; a probe call to its class, clean or one of the findings.
#pragma once

#include <cstddef>
#include <iterator>

namespace qel {

enum class Verdict { pass, fail, xfail, xpass, clean, wrong, accepted, crashed, hung, lost_output };

struct VerdictRow {
    Verdict verdict;
    const char *label;  // "PASS", "lost output": as the table, the JSON and the baseline say it
    const char *total;  // its count's name among the JSON totals, "expected_failures"
    bool fails;         // it fails the run, unless a baseline expects it
    // The case showed something wrong: one that does not fail the run (expected, or known
    // to the baseline) is a skipped case in JUnit rather than a pass.
    bool finding;
};

inline constexpr VerdictRow verdict_rows[] = {
    {Verdict::pass, "PASS", "passed", false, false},
    {Verdict::fail, "FAIL", "failed", true, true},
    {Verdict::xfail, "XFAIL", "expected_failures", false, true},
    {Verdict::xpass, "XPASS", "unexpected_passes", true, false},
    {Verdict::clean, "clean", "clean", false, false},
    {Verdict::wrong, "wrong", "wrong", true, true},
    {Verdict::accepted, "accepted", "accepted", true, true},
    {Verdict::crashed, "crashed", "crashed", true, true},
    {Verdict::hung, "hung", "hung", true, true},
    {Verdict::lost_output, "lost output", "lost output", true, true},
};

// Each verdict's row sits at the verdict's own place, so that a row is found by index.
constexpr bool rows_in_verdict_order() {
    for (std::size_t i = 0; i < std::size(verdict_rows); ++i)
        if (static_cast<std::size_t>(verdict_rows[i].verdict) != i) return false;
    return std::size(verdict_rows) == static_cast<std::size_t>(Verdict::lost_output) + 1;
}
static_assert(rows_in_verdict_order(), "every verdict has one row, in the order of the verdicts");

constexpr const VerdictRow &verdict_row(Verdict verdict) {
    return verdict_rows[static_cast<std::size_t>(verdict)];
}
constexpr const char *verdict_name(Verdict verdict) { return verdict_row(verdict).label; }
constexpr bool verdict_fails(Verdict verdict) { return verdict_row(verdict).fails; }

// What the suite's programs and qelgen's seeds come to, in the order their totals count them.
inline constexpr Verdict suite_verdicts[] = {Verdict::pass, Verdict::fail, Verdict::xfail, Verdict::xpass};

// Why an XPASS fails the run, in the words of every writer.
inline constexpr const char *xpass_meaning = "passed, though listed as expected to fail";

}  // namespace qel
