/*
 * Folds a list of differences into one comma-separated line, by kind or by brief, through the
 * shared joined_once.
 */
#include "summary_text.h"

#include <algorithm>

#include "finding_text.h"

namespace qel {

namespace {

// Repeats are found by comparing the texts, not the differences: two runs that both differ in
// stdout give "stdout" once. The first occurrence sets the order, and an empty list gives an empty
// text.
std::string joined_once(const std::vector<Difference> &differences,
                        std::string (*text_of)(const Difference &), bool reference_only) {
    std::vector<std::string> parts;
    for (const auto &difference : differences) {
        if (reference_only && difference.level != Level::reference) continue;
        std::string part = text_of(difference);
        if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(std::move(part));
    }
    std::string text;
    for (const auto &part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace

std::string kinds_of(const std::vector<Difference> &differences) {
    return joined_once(differences, what_text, false);
}

std::string failure_summary(const ProgramResult &result) {
    const auto differences = failing_differences(result);
    // Differences from the reference alone do not make a summary; without a failing one the text
    // stays empty.
    if (differences.empty()) return "";
    const Difference &root = differences.front();
    // The first failing difference is taken as the root. When it can be named it is told by its
    // brief and left out of the kinds that follow; otherwise it is counted among them.
    bool named = root.stopped || names_its_call(root);
    std::string text = named ? brief_text(root) : "differs in " + kinds_of(differences);
    if (named && differences.size() > 1)
        text += "; differs in " + kinds_of({differences.begin() + 1, differences.end()});
    std::string reference_only = reference_briefs(reference_only_differences(result));
    if (!reference_only.empty()) text += "; reference also differs: " + reference_only;
    if (result.skipped) text += "; later runs skipped";
    return text;
}

std::string checks_line(const ProgramResult &result) { return "checks " + result.checks; }

std::string reference_briefs(const std::vector<Difference> &differences) {
    return joined_once(differences, brief_text, true);
}

}  // namespace qel
