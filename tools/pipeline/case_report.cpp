/*
 * Decides whether a run failed, and finds by name the chosen cases that have no report.
 */
#include "case_report.h"

#include <algorithm>

namespace qel {

bool RunReport::fails() const {
    return !error.empty() ||
           std::any_of(cases.begin(), cases.end(), [](const CaseReport &c) { return c.fails; });
}

void RunReport::list_not_run(const std::string &reason) {
    // A list already made stands, with its reason: a later call changes neither.
    if (!not_run.empty()) return;
    for (const auto &each : chosen) {
        bool reported = std::any_of(cases.begin(), cases.end(),
                                    [&](const CaseReport &c) { return c.name == each.first; });
        if (!reported) not_run.push_back(each);
    }
    not_run_reason = reason;
}

}  // namespace qel
