// What a piece of work costs: its wall time, and the CPU time, user and system, of the
// processes it started and waited for (the processes reaped while it ran).
#pragma once

#include <functional>

namespace qel {

struct Cost {
    double wall = 0;
    double cpu = 0;
};

Cost cost_of(const std::function<void()> &work);

}  // namespace qel
