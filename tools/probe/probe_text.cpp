/*
 * Builds the probe's report for people out of vectors that run in parallel: the same index names a
 * case, its result and its standing, so they must be equally long and in one order. Cases are
 * grouped by operation, and counts are kept in arrays whose columns follow all_verdicts, which the
 * table's header, its rows and the totals line all walk in the same order. probe_text joins the
 * parts and adds what was not run and the comparison with a baseline.
 */
#include "probe_text.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

#include "terminal_style.h"

namespace qel {

namespace {

constexpr std::size_t verdict_count = std::size(all_verdicts);
using Counts = std::array<int, verdict_count>;

// The operations in the order the cases first name them.
std::vector<std::string> operations_of(const std::vector<ProbeCase> &cases) {
    std::vector<std::string> operations;
    for (const ProbeCase &probe : cases) {
        if (std::find(operations.begin(), operations.end(), probe.operation) == operations.end())
            operations.push_back(probe.operation);
    }
    return operations;
}

// A class's column in the counts: its place among the probe's classes.
std::size_t column_of(Verdict verdict) {
    // A class missing from all_verdicts gives verdict_count, one past the last column, which the
    // callers' counts.at() turns into an exception, not a stray write.
    return static_cast<std::size_t>(std::find(std::begin(all_verdicts), std::end(all_verdicts), verdict) -
                                    std::begin(all_verdicts));
}

// A null operation counts every case; otherwise only the cases of that operation.
Counts counts_of(const std::vector<ProbeCase> &cases, const std::vector<ProbeResult> &results,
                 const std::string *operation) {
    Counts counts{};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (operation == nullptr || cases[i].operation == *operation)
            ++counts.at(column_of(results[i].verdict));
    }
    return counts;
}

std::string seconds_of(const ProbeResult &result) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::chrono::duration<double>(result.elapsed).count());
    return text;
}

std::string padded(const std::string &text, std::size_t width) {
    // The lengths are unsigned, so a text longer than the width must be caught before the
    // subtraction, which would wrap to a huge count. Such a text is kept whole and pushes its row
    // wider.
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string right_aligned(const std::string &text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string table_row(const std::string &label, const Counts &counts, std::size_t label_width) {
    std::string row = padded(label, label_width);
    // Each number is as wide as its class's name in the header, after the same two spaces: 70
    // under "clean" gets three spaces of padding, so both end in the same column.
    for (std::size_t i = 0; i < verdict_count; ++i)
        row += "  " +
               right_aligned(std::to_string(counts[i]), std::string(verdict_name(all_verdicts[i])).size());
    return row + "\n";
}

}  // namespace

std::string case_lines(const std::vector<ProbeCase> &cases, const std::vector<ProbeResult> &results,
                       const std::vector<Standing> &standings, const ProbeStyle &style) {
    std::size_t name_width = 0;
    for (const ProbeCase &probe : cases) name_width = std::max(name_width, probe.name.size());
    std::string text;
    for (const std::string &operation : operations_of(cases)) {
        std::string lines;
        // The whole list is walked again for each operation, so cases of one operation that lie
        // apart in the list still come under one heading, in their own order.
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const ProbeCase &probe = cases[i];
            if (probe.operation != operation || (style.quiet && !standings[i].fails())) continue;
            lines += "  " + verdict_label(results[i].verdict, style.color, 11) + " " +
                     padded(probe.name, name_width) + "  " + probe.operation + "(" + probe.arguments + "), " +
                     probe.meaning + ": " + results[i].what_happened;
            if (style.verbose) lines += " (" + seconds_of(results[i]) + " s)";
            lines += "\n";
        }
        // An operation gets its heading only if a line was kept: in quiet mode one without
        // failures leaves no trace.
        if (!lines.empty()) text += operation + "\n" + lines;
    }
    return text;
}

std::string summary_table(const std::vector<ProbeCase> &cases, const std::vector<ProbeResult> &results) {
    std::vector<std::string> operations = operations_of(cases);
    // The header's own word is the least width, so short operation names, and the "all" row, still
    // line up beneath it.
    std::size_t label_width = std::string("operation").size();
    for (const std::string &operation : operations) label_width = std::max(label_width, operation.size());
    std::string text = padded("operation", label_width);
    for (Verdict verdict : all_verdicts) text += std::string("  ") + verdict_name(verdict);
    text += "\n";
    for (const std::string &operation : operations)
        text += table_row(operation, counts_of(cases, results, &operation), label_width);
    return text + table_row("all", counts_of(cases, results, nullptr), label_width);
}

std::string totals_line(const std::vector<ProbeResult> &results) {
    Counts counts{};
    for (const ProbeResult &result : results) ++counts.at(column_of(result.verdict));
    std::string line;
    for (std::size_t i = 0; i < verdict_count; ++i)
        line += (i == 0 ? "" : ", ") + std::to_string(counts[i]) + " " + verdict_name(all_verdicts[i]);
    return line + "\n";
}

std::string probe_text(const ProbeOutcome &outcome, const Baseline *baseline,
                       const std::vector<ProbeCase> &all_cases, const ProbeStyle &style) {
    // Worked out even without a baseline, since quiet mode asks each standing whether it fails the
    // run.
    std::vector<Standing> standing = standings(baseline, outcome.cases, outcome.results);
    std::string lines = case_lines(outcome.cases, outcome.results, standing, style);
    // The blank line divides the case lines from the table, so it is left out when quiet mode has
    // dropped every case line.
    std::string text = lines + (lines.empty() ? "" : "\n") + summary_table(outcome.cases, outcome.results) +
                       "\n" + totals_line(outcome.results);
    if (outcome.not_run != 0)
        text += "\n" + outcome.not_run_reason + ": " + std::to_string(outcome.not_run) + " not run\n";
    if (baseline) {
        text += "\n" + baseline_report(*baseline, outcome.cases, standing, all_cases);
    }
    return text;
}

}  // namespace qel
