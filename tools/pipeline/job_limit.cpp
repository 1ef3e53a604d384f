/*
 * Takes the soft limit on open files, subtracts what the process already holds by the count in
 * /proc/self/fd, and divides the rest among the cases.
 */
#include "job_limit.h"

#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace qel {

namespace {

unsigned open_descriptors() {
    std::error_code error;
    unsigned open_now = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++open_now;
    return open_now;
}

}  // namespace

unsigned jobs_the_descriptors_allow(unsigned asked, unsigned per_job) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return asked;
    rlim_t kept = open_descriptors() + 8 + per_job;  // the tool's own, and one case's worth beside the cases
    rlim_t free = limit.rlim_cur > kept ? limit.rlim_cur - kept : 0;
    // With a limit of 256, 12 open and 10 per job, 30 are kept and 226 are free, so at most 22
    // cases run at once; `per_job` must not be 0.
    return std::max(1u, std::min<unsigned>(asked, static_cast<unsigned>(free / per_job)));
}

}  // namespace qel
