/*
 * Formats results as the text of the report, with no output of its own. program_line gives the
 * line of one result, details_of the longer account of those that need one, and counts_of the
 * closing totals. The wording of single differences comes from the finding and summary helpers,
 * while TableStyle decides how much is told. Names are escaped before they are measured or
 * printed.
 */
#include "table.h"

#include <algorithm>
#include <cstdio>

#include "escape.h"
#include "finding_text.h"
#include "runs_text.h"
#include "summary_text.h"
#include "terminal_style.h"

namespace qel {

namespace {

// What the line says after the name.
std::string summary_of(const ProgramResult &result) {
    const auto &differences = result.differences;
    // A passing program can still carry differences from the reference, so these are told here
    // instead of being passed to failure_summary.
    if (result.verdict == Verdict::pass || result.verdict == Verdict::xpass) {
        std::string briefs = reference_briefs(differences);
        std::string seen = result.verdict == Verdict::xpass ? std::string(xpass_meaning) + "; " : "";
        if (briefs.empty()) return seen + seen_text(result.seen);
        return seen + "conforms; reference differs: " + briefs;
    }
    return failure_summary(result);
}

// What differs from the reference only, after what fails: briefly, or in full with -v.
std::string reference_only_details(const ProgramResult &result, const TableStyle &style) {
    // These stand apart from the failing differences, so that a reader does not take them for the
    // cause of the failure.
    auto only = reference_only_differences(result);
    if (only.empty()) return "";
    if (!style.verbose) return "  differs from the reference only: " + reference_briefs(only) + "\n";
    std::string text;
    for (const auto &difference : only)
        text +=
            "  " + what_text(difference) + " differs from the reference only:\n" + detail_text(difference);
    return text;
}

std::string details_of_one(const ProgramResult &result, const TableStyle &style) {
    std::string text = "\n--- " + visible_inline(result.name) + " (" + seen_text(result.seen) + ")\n";
    bool first = true;
    // The first difference is told in full and later ones in a line each, unless verbose. With
    // stdout, exit status and trace failing, stdout gets its detail and the other two an "also"
    // line. A later difference that stopped the run gets the "also" form as well.
    for (const auto &difference : failing_differences(result)) {
        if (difference.stopped && (first || style.verbose)) {
            text += "  " + brief_text(difference) + "\n" + detail_text(difference);
        } else if (first || style.verbose) {
            text += "  " + what_text(difference) + " differs:\n" + detail_text(difference);
        } else {
            text += "  also " + what_text(difference) + ": " + detail_first_line(difference) + "\n";
        }
        first = false;
    }
    text += reference_only_details(result, style);
    if (result.skipped) text += "  skipped: " + skipped_text(result.skipped) + "\n";
    // The path is built from the escaped name, the same form as in the heading above it.
    if (keeps(style.keep, result))
        text += "  kept: " + kept_directory(style.keep, visible_inline(result.name)).string() + "/\n";
    if (!result.reproduce.empty()) text += "  reproduce: " + result.reproduce + "\n";
    if (!result.traces_beside.empty()) text += "  traces:\n" + result.traces_beside;
    if (!result.checks.empty()) text += "  " + checks_line(result) + "\n";
    return text;
}

}  // namespace

std::string program_line(const ProgramResult &result, const TableStyle &style) {
    std::string name = visible_inline(result.name);
    // Pads to the column but never cuts: with a width of 6, "fib" gains three spaces, while a name
    // of 9 characters keeps all of them and pushes its summary to the right.
    name.resize(std::max(style.name_width, name.size()), ' ');
    std::string line = verdict_label(result.verdict, style.color) + " " + name + "  " + summary_of(result);
    if (style.verbose) {
        char time[32];
        // snprintf is given the buffer's size, so a very long time would be cut short, not written
        // past the end.
        std::snprintf(time, sizeof time, " (%.2f s)", result.seconds);
        line += time;
    }
    return line + "\n";
}

std::string details_of(const std::vector<ProgramResult> &results, const TableStyle &style) {
    std::string text;
    for (const auto &result : results) {
        // An expected failure is detailed unless quiet is set, an unexpected one in either case.
        // Passes, expected or not, get no details here.
        bool told = result.verdict == Verdict::fail || (result.verdict == Verdict::xfail && !style.quiet);
        if (told) text += details_of_one(result, style);
    }
    return text;
}

std::string counts_of(const std::vector<ProgramResult> &results) {
    // Each call goes through all the results again, so the counts need no running totals.
    auto count = [&](Verdict verdict) {
        return std::count_if(results.begin(), results.end(),
                             [&](const ProgramResult &r) { return r.verdict == verdict; });
    };
    std::string text =
        std::to_string(count(Verdict::pass)) + " passed, " + std::to_string(count(Verdict::fail)) + " failed";
    // Passed and failed are printed even at zero; these two parts appear only when their count is
    // not zero.
    if (auto xfail = count(Verdict::xfail)) text += ", " + std::to_string(xfail) + " expected to fail";
    if (auto xpass = count(Verdict::xpass)) text += ", " + std::to_string(xpass) + " passed unexpectedly";
    return text + "\n";
}

}  // namespace qel
