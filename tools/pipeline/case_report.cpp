#include "case_report.h"

#include <algorithm>

namespace qel {

bool RunReport::fails() const {
    return !error.empty() ||
           std::any_of(cases.begin(), cases.end(), [](const CaseReport &c) { return c.fails; });
}

}  // namespace qel
