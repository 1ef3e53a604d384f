// A child's process group, seen through /proc: whether anything of it still runs
// besides its leader.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace qel {

// Whether a process other than `leader` in group `group` is alive (a zombie is not).
// Call it while the leader is not yet reaped, so that the group's id cannot be reused.
bool group_has_others_running(pid_t group, pid_t leader);

// Waits, at most `limit`, until nothing of the group but its leader runs.
void wait_for_others_to_end(pid_t group, pid_t leader, std::chrono::milliseconds limit);

}  // namespace qel
