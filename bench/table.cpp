/*
 * Formats numbers, judges rows against their goals, and renders the collected rows as a printed
 * table and a one-line summary. One comparison of ratio with goal underlies the verdict column,
 * the list of missed rows and the summary, so the three agree. Whether a row is exact decides if a
 * miss counts or is merely shown.
 */
#include "table.h"

#include <algorithm>
#include <cstdio>

namespace qel {

std::string with_thousands(long long value) {
    std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where the digits left are a multiple of three, but not right after a minus
        // sign: 1234567 becomes "1,234,567" and -123456 becomes "-123,456".
        if (i > 0 && digits[i - 1] != '-' && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string fixed(double value, int decimals) {
    char text[64];
    // Text longer than 63 characters is cut to fit the buffer.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

namespace {

bool has_goal(const Row &row) { return row.goal.has_value(); }
// A row without a goal counts as met, while one with a goal but no ratio counts as missed. A ratio
// equal to the goal still meets it.
bool met(const Row &row) { return !row.goal || (row.ratio && *row.ratio <= *row.goal); }

// "ok" or "MISSED" for an exact row; in brackets for a row that is never judged.
std::string verdict(const Row &row) {
    if (!has_goal(row)) return "";
    if (row.exact) return met(row) ? "ok" : "MISSED";
    return met(row) ? "(ok)" : "(over)";
}

}  // namespace

std::vector<std::string> Table::missed() const {
    std::vector<std::string> names;
    for (const Row &row : rows_) {
        if (row.exact && !met(row)) names.push_back(row.measure);
    }
    return names;
}

std::string Table::summary() const {
    auto judged =
        std::count_if(rows_.begin(), rows_.end(), [](const Row &row) { return row.exact && row.goal; });
    // No separate test for a goal is needed, since met() is true for rows without one, section
    // titles included.
    auto unjudged_over =
        std::count_if(rows_.begin(), rows_.end(), [](const Row &row) { return !row.exact && !met(row); });
    std::string timings =
        unjudged_over == 0 ? "every timing and memory figure within its goal too"
        : unjudged_over == 1
            ? "1 timing or memory figure over its goal (not judged)"
            : std::to_string(unjudged_over) + " timing or memory figures over their goals (not judged)";
    std::vector<std::string> names = missed();
    // Each missed row is exact and has a goal, so it is also among the judged: two misses in five
    // read "MISSED 2 of 5".
    if (names.empty())
        return "every goal met: " + std::to_string(judged) + " of " + std::to_string(judged) +
               " instruction-count goals; " + timings;
    std::string list;
    for (const auto &name : names) list += (list.empty() ? "" : ", ") + name;
    return "MISSED " + std::to_string(names.size()) + " of " + std::to_string(judged) +
           " instruction-count goals: " + list + "; " + timings;
}

void Table::print() const {
    std::printf("%-44s %18s  %-34s %7s  %-8s %s\n", "measure", "value", "against", "ratio", "goal", "");
    for (const Row &row : rows_) {
        // An empty value marks a section title, so a measure must have a value or its other
        // columns are not printed.
        if (row.value.empty()) {
            std::printf("%s\n", row.measure.c_str());
            continue;
        }
        std::string ratio = row.ratio ? fixed(*row.ratio, 3) : "";
        std::string goal = row.goal ? "<= " + fixed(*row.goal, 2) : "";
        // The indent of two and the width of 42 add up to the header's 44, which keeps the columns
        // aligned.
        std::printf("  %-42s %18s  %-34s %7s  %-8s %s\n", row.measure.c_str(), row.value.c_str(),
                    row.against.c_str(), ratio.c_str(), goal.c_str(), verdict(row).c_str());
        if (!row.spread.empty()) std::printf("      %s\n", row.spread.c_str());
    }
    std::printf("(ok), (over): a timing or memory figure beside its goal, never judged\n");
}

}  // namespace qel
