/*
 * Takes the difference of two readings around the work, one of a steady clock and one of the CPU
 * total of waited-for children, so what earlier children used cancels out.
 */
#include "work_cost.h"

#include <sys/resource.h>

#include <chrono>

namespace qel {

namespace {

double children_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval &time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

Cost cost_of(const std::function<void()> &work) {
    double cpu = children_cpu_seconds();
    auto start = std::chrono::steady_clock::now();
    work();
    // Braced values are evaluated left to right, so the wall time is taken before the second usage
    // reading.
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            children_cpu_seconds() - cpu};
}

}  // namespace qel
