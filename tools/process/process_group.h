// The process group a child runs in, from just after fork until nothing of it runs:
// registered, so that an interruption kills it, and ended (killed, its leader reaped,
// whatever else ran in it waited for) when the run ends, however it ends.
#pragma once

#include <sys/types.h>

namespace qel {

class ProcessGroup {
  public:
    // Makes the child `leader` the leader of a group of its own (the child does the
    // same, so the group exists whichever comes first).  Throws std::runtime_error,
    // having ended the group, when it cannot watch it.
    // `run` is the number its processes carry (strays.h), 0 for none.
    ProcessGroup(pid_t leader, unsigned long run);
    ProcessGroup(const ProcessGroup &) = delete;
    ProcessGroup &operator=(const ProcessGroup &) = delete;
    ~ProcessGroup();

    // Readable once the leader has ended; -1 where the system cannot give one (an old
    // kernel, or valgrind, which does not know the call): ask leader_has_ended instead.
    int pidfd() const { return pidfd_; }
    bool leader_has_ended() const;

    // Reaps the leader, killing the group first unless the leader has already ended on
    // its own, then ends whatever still runs in the group.  Returns the wait status.
    int end(bool leader_ended);

    // Whether, after the leader ended on its own, something else still ran in the group.
    bool left_processes() const { return left_processes_; }

  private:
    void kill_all() const;
    int reap();
    bool end_the_rest();

    pid_t leader_;
    unsigned long run_;
    int pidfd_ = -1;
    bool ended_ = false;
    bool left_processes_ = false;
};

}  // namespace qel
