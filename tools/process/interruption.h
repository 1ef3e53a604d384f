// What a tool does when SIGINT, SIGTERM or SIGHUP asks it to stop: every running
// child's process group is killed at once, every run in progress ends by throwing
// Interrupted, and the tool, once it has unwound (its temporary directories go with
// their destructors), exits with 128 + the signal's number: 130, 143, 129.
#pragma once

#include <sys/types.h>

#include <stdexcept>

namespace qel {

class Interrupted : public std::runtime_error {
  public:
    explicit Interrupted(int signal);
    int signal() const { return signal_; }
    int exit_status() const { return 128 + signal_; }

  private:
    int signal_;
};

// Catches SIGINT, SIGTERM and SIGHUP from now on, except those the tool was started
// with ignored (as a shell leaves them for a background job).  A signal after the first
// (a second Ctrl-C, `timeout` after its grace period) kills the registered groups again
// and changes nothing else: the tool still writes its reports and removes what it made,
// and exits by the first signal.  Calling it again does nothing.
void install_interrupt_handlers();

// The first signal caught, or 0.
int interruption_signal();

// Throws Interrupted when a signal was caught.
void throw_if_interrupted();

// Does what a caught signal does, for a tool that must stop for a reason of its own (its
// report can no longer be written): every registered group is killed and every run in
// progress, or started from now on, throws Interrupted(signal).
void stop_runs(int signal);

// Leaves at once instead of unwinding: kills every registered process group, ends the
// strays when the tool is their reaper, removes every registered temporary directory,
// flushes stdio and exits with 128 + the signal's number.  The tools unwind instead;
// the process tests leave this way to show that nothing is left behind either way.
[[noreturn]] void exit_interrupted(int signal);

// Used by run_process.
namespace interruption {

// Readable as soon as a signal was caught, and from then on: a poll loop that watches
// it learns of the interruption whichever thread the signal reached.  -1 before
// install_interrupt_handlers.
int wake_fd();

// A running child's process group; the handler kills every registered one.  Throws
// std::runtime_error when too many run at once.
void register_group(pid_t group);
void unregister_group(pid_t group);
bool is_registered(pid_t group);

}  // namespace interruption

}  // namespace qel
