// Why a run chose cases that it did not run, in the same words in every tool.
#pragma once

#include <cstddef>
#include <string>

namespace qel {

inline std::string stop_reason(std::size_t max_failures) {
    if (max_failures == 1) return "stopped at the first failure (--fail-fast)";
    std::string reason = "stopped after ";
    return reason.append(std::to_string(max_failures)).append(" failures (--max-failures)");
}

}  // namespace qel
