// Runs cases on a few threads and hands each one on in the cases' order, as soon as it
// and every case before it are done, so that what the writers see does not depend on how
// many run at a time or which finishes first.  Once enough cases have failed, no case
// starts, and the ones not started are counted.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <set>
#include <vector>

#include "run_slots.h"

namespace qel {

struct SchedulerLimits {
    unsigned jobs = 1;             // cases at a time
    std::size_t max_failures = 0;  // start no case once this many have failed; 0: no limit
};

struct SchedulerSnapshot {
    std::size_t done = 0;
    std::vector<std::size_t> running;  // in the cases' order
};

struct SchedulerWork {
    // Runs the case on a worker thread and keeps its result; true when it failed.  What
    // it throws starts no more cases and is rethrown once every worker has ended.
    std::function<bool(std::size_t)> run;
    // On the calling thread, in the cases' order.  What it throws starts no more cases.
    std::function<void(std::size_t)> hand_on;
    // On the calling thread, after each change and at least four times a second.
    std::function<void(const SchedulerSnapshot &)> tick;
    // On the calling thread, once every case is opened, before the first is handed on.
    std::function<void()> on_opened;
};

struct SchedulerOutcome {
    std::size_t handed_on = 0;    // the first this many cases, up to the failure that reached the limit
    std::size_t not_started = 0;  // cases that never ran
};

class Scheduler {
  public:
    // With `opened` false, a case starts only once `open` has let it, and none is handed
    // on before every case is opened.
    Scheduler(std::size_t count, SchedulerLimits limits, bool opened = true);
    Scheduler(const Scheduler &) = delete;
    Scheduler &operator=(const Scheduler &) = delete;

    // From any thread: the cases before `count` may start.  False once an error has
    // stopped the cases: nothing more is opened.
    bool open(std::size_t count);
    // From any thread: starts no more cases; `run` rethrows the error.
    void abort(std::exception_ptr error);

    // Runs the cases and hands them on; rethrows what a case or a hook threw.
    SchedulerOutcome run(const SchedulerWork &work);

    // The slots for the processes of the cases, as many as the jobs: a case that starts
    // several processes asks here for a slot for each.
    RunSlots &slots() { return slots_; }

  private:
    void work_cases(const SchedulerWork &work);
    bool take(std::size_t &index);
    bool wait_until_open(std::size_t index);
    void finish(std::size_t index, bool failed, std::exception_ptr error);
    void stop(std::exception_ptr error);
    SchedulerOutcome hand_on_in_order(const SchedulerWork &work);
    bool enough(std::size_t failures) const { return max_failures_ != 0 && failures >= max_failures_; }

    const std::size_t count_;
    const unsigned jobs_;
    const std::size_t max_failures_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;  // the next case to start
    std::size_t opened_;    // the cases before this one may start
    std::size_t failures_ = 0;
    bool stopped_ = false;
    std::set<std::size_t> running_;
    std::vector<char> done_;  // 1: finished, 2: failed
    std::exception_ptr error_;
    RunSlots slots_;
};

}  // namespace qel
