/*
 * Worker threads take case indices in rising order, wait until the case is opened, run it and mark
 * it in done_, while the calling thread walks done_ from the front and hands on what is ready.
 * mutex_ guards the shared progress, and it is released around the work's callbacks so that a slow
 * one does not block the others. Nothing resets next_ or done_, so a scheduler serves one run.
 */
#include "scheduler.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace qel {

// Zero jobs counts as one. slots_ is built from jobs_, which relies on jobs_ being declared first.
Scheduler::Scheduler(std::size_t count, SchedulerLimits limits, bool opened)
    : count_(count),
      jobs_(std::max(1u, limits.jobs)),
      max_failures_(limits.max_failures),
      opened_(opened ? count : 0),
      done_(count, 0),
      slots_(jobs_) {}

bool Scheduler::open(std::size_t count) {
    std::lock_guard lock(mutex_);
    if (error_) return false;
    // Never shrinks and never passes count_: with 10 cases, open(4) then open(2) leaves 4, and
    // open(50) gives 10, the equality that hand_on_in_order waits for.
    opened_ = std::max(opened_, std::min(count, count_));
    changed_.notify_all();
    return true;
}

// The caller must hold mutex_. The first error is kept, and a null one only stops further cases.
void Scheduler::stop(std::exception_ptr error) {
    if (error && !error_) error_ = error;
    stopped_ = true;
    changed_.notify_all();
}

void Scheduler::abort(std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    stop(error);
}

bool Scheduler::take(std::size_t &index) {
    std::lock_guard lock(mutex_);
    if (stopped_ || next_ == count_) return false;
    index = next_++;
    running_.insert(index);
    return true;
}

// A case taken before the cases stopped waits to be opened, so that the cases that
// reach the writers do not depend on timing; only an error ends the wait.
bool Scheduler::wait_until_open(std::size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return opened_ > index || error_; });
    return !error_;
}

void Scheduler::finish(std::size_t index, bool failed, std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    running_.erase(index);
    if (error) {
        // done_ stays 0 for this case, so handing on cannot go past it.
        stop(error);
        return;
    }
    done_[index] = failed ? 2 : 1;
    if (failed && enough(++failures_)) stopped_ = true;
    changed_.notify_all();
}

void Scheduler::work_cases(const SchedulerWork &work) {
    std::size_t index = 0;
    while (take(index)) {
        if (!wait_until_open(index)) {
            std::lock_guard lock(mutex_);
            // The case never ran, but it must leave running_ or the calling thread would never see
            // the workers idle.
            running_.erase(index);
            changed_.notify_all();
            continue;
        }
        try {
            bool failed = work.run(index);
            finish(index, failed, nullptr);
        } catch (...) {
            finish(index, false, std::current_exception());
        }
    }
}

SchedulerOutcome Scheduler::hand_on_in_order(const SchedulerWork &work) {
    using namespace std::chrono_literals;
    SchedulerOutcome outcome;
    // Counted apart from failures_, in the cases' order. With a limit of 1, if case 5 fails before
    // case 3 does, handing on still ends with case 3.
    std::size_t failures = 0;
    bool all_opened = false;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!all_opened && opened_ == count_) {
            all_opened = true;
            lock.unlock();
            if (work.on_opened) work.on_opened();
            lock.lock();
        }
        while (all_opened && outcome.handed_on < count_ && done_[outcome.handed_on] != 0) {
            bool failed = done_[outcome.handed_on] == 2;
            std::size_t index = outcome.handed_on++;
            lock.unlock();
            if (work.hand_on) work.hand_on(index);
            lock.lock();
            if (failed && enough(++failures)) return outcome;
        }
        bool idle = running_.empty() && (stopped_ || next_ == count_);
        // After an error, the cases that finish in order are still handed on until none runs.
        if (outcome.handed_on == count_ || (idle && (error_ || done_[outcome.handed_on] == 0)))
            return outcome;
        // The timeout keeps tick coming while a long case changes nothing.
        changed_.wait_for(lock, 250ms);
        if (work.tick) {
            SchedulerSnapshot snapshot;
            snapshot.done = static_cast<std::size_t>(
                std::count_if(done_.begin(), done_.end(), [](char d) { return d != 0; }));
            snapshot.running.assign(running_.begin(), running_.end());
            lock.unlock();
            work.tick(snapshot);
            lock.lock();
        }
    }
}

SchedulerOutcome Scheduler::run(const SchedulerWork &work) {
    SchedulerOutcome outcome;
    std::exception_ptr hook_error;
    {
        std::vector<std::jthread> workers;
        std::size_t at_once = std::min<std::size_t>(jobs_, std::max<std::size_t>(count_, 1));
        for (std::size_t i = 0; i < at_once; ++i) workers.emplace_back([&] { work_cases(work); });
        try {
            outcome = hand_on_in_order(work);
        } catch (...) {
            hook_error = std::current_exception();
            // No error is recorded here, since the hook's own is rethrown below, ahead of a
            // case's.
            abort(nullptr);
        }
    }  // joins the workers
    if (hook_error) std::rethrow_exception(hook_error);
    std::lock_guard lock(mutex_);
    if (error_) std::rethrow_exception(error_);
    // Cases are taken without gaps, so 6 taken out of 10 leaves 4.
    outcome.not_started = count_ - next_;
    return outcome;
}

}  // namespace qel
