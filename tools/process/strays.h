// Processes that leave a run's process group (through setsid or setpgid) are out of reach
// of the group's kill.  The tool makes itself their reaper: once the process that started
// one has ended, it becomes the tool's child instead of init's, so the tool can find it,
// end it and reap it.
#pragma once

#include <cstddef>
#include <shared_mutex>

namespace qel {

// Asks the system to give the tool every orphaned descendant (PR_SET_CHILD_SUBREAPER);
// false where it cannot.  Calling it again does nothing.
bool become_subreaper();
bool is_subreaper();

// Every run a subreaper starts carries this variable (and its own number) in its
// environment, which a process it starts keeps unless it drops it: so a stray is told
// to the run it came from even when several runs end at once.  One that dropped it is
// told by what else it is (stray_origin.h).
inline constexpr char run_variable[] = "QELSUITE_RUN";

// A number for a run, unique in the tool.
unsigned long next_run_number();

// Ends (SIGKILL) and reaps every child of the tool that no run owns, and what those
// started, until none is left.  Returns how many of them were still running and came
// from run `run` (an ended one, a zombie, is only reaped): those told to it, and those
// that another run's call ended on its behalf.  One that cannot be told to any run is
// named on standard error and counted for none.  Run 0: all of them.
std::size_t end_strays(unsigned long run = 0);

namespace strays {

// Held shared from the fork of a run's child until its group is registered, and
// exclusively by end_strays, so that a run's own child is never taken for a stray.
std::shared_mutex &start_lock();

}  // namespace strays

}  // namespace qel
