// Which run a stray came from.  While a run's leader lives, everything the run starts
// and leaves is the leader's child (the leader is the reaper of its own orphans), so a
// stray reaches the tool only once its run's leader has ended, and the sweep at that
// run's end ends every one of them.  A stray is told to a run by what it is: the run's
// number in its environment, the run's process group it is still in, or, when neither,
// the one run whose leader has ended and whose sweep has not, if only one is.
#pragma once

#include <sys/types.h>

#include <optional>

namespace qel::strays {

// A run whose process group `leader` leads, from its start to the end of its sweep.
void run_begins(pid_t leader, unsigned long run);
void run_ends(pid_t leader);

// The run the stray came from, as told to the run `sweeping` whose sweep found it; none
// when it cannot be told (several runs ended at once, one of them without a trace on it).
std::optional<unsigned long> origin_of(pid_t stray, pid_t group, unsigned long sweeping);

}  // namespace qel::strays
