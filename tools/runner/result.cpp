#include "result.h"

#include <algorithm>

namespace qel {

const char *run_name_text(RunName run) {
    switch (run) {
        case RunName::with_file: return "with-file";
        case RunName::without_file: return "without-file";
        case RunName::traced: return "traced";
    }
    return "with-file";
}

namespace {

std::string joined_once(const std::vector<Difference> &differences, std::string Difference::*field,
                        bool reference_only) {
    std::vector<std::string> parts;
    for (const auto &difference : differences) {
        if (reference_only && difference.level != Level::reference) continue;
        const std::string &part = difference.*field;
        if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
    }
    std::string text;
    for (const auto &part : parts) text += (text.empty() ? "" : ", ") + part;
    return text;
}

}  // namespace

std::string kinds_of(const std::vector<Difference> &differences) {
    return joined_once(differences, &Difference::what, false);
}

std::vector<Difference> failing_differences(const ProgramResult &result) {
    std::vector<Difference> failing;
    for (const auto &difference : result.differences) {
        if (ProgramResult::fails(difference, result.judged)) failing.push_back(difference);
    }
    return failing;
}

std::vector<Difference> reference_only_differences(const ProgramResult &result) {
    std::vector<Difference> only;
    for (const auto &difference : result.differences) {
        if (!ProgramResult::fails(difference, result.judged)) only.push_back(difference);
    }
    return only;
}

std::string failure_summary(const ProgramResult &result) {
    const auto differences = failing_differences(result);
    if (differences.empty()) return "";
    const Difference &root = differences.front();
    std::string text = root.stopped ? root.brief : "differs in " + kinds_of(differences);
    if (root.stopped && differences.size() > 1)
        text += "; differs in " + kinds_of({differences.begin() + 1, differences.end()});
    std::string reference_only = reference_briefs(reference_only_differences(result));
    if (!reference_only.empty()) text += "; reference also differs: " + reference_only;
    if (!result.skipped.empty()) text += "; later runs skipped";
    return text;
}

std::string reference_briefs(const std::vector<Difference> &differences) {
    return joined_once(differences, &Difference::brief, true);
}

}  // namespace qel
