// The slots for processes: at most N at a time.  A free slot goes to the waiting turn
// that comes first: any case's first run before any later run, so that a case whose first
// run hangs does not take several slots while other cases wait to start; then the
// earlier case's run, so that the results are ready about in the order they are handed on.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>
#include <tuple>

namespace qel {

struct RunTurn {
    std::size_t program = 0;  // the case's place in the cases' order
    int run = 0;  // the run's place in its case (the runner's: with a result file, without, traced)

    bool operator<(const RunTurn &other) const {
        return std::tuple(run > 0, program, run) < std::tuple(other.run > 0, other.program, other.run);
    }
};

class RunSlots {
  public:
    explicit RunSlots(unsigned count) : count_(count), free_(count) {}
    RunSlots(const RunSlots &) = delete;
    RunSlots &operator=(const RunSlots &) = delete;

    // Holds a slot from when acquire returns until it goes.
    class Held {
      public:
        explicit Held(RunSlots &slots) : slots_(slots) {}
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;
        ~Held() { slots_.release(); }

      private:
        RunSlots &slots_;
    };

    // Waits until a slot is free and no earlier turn is waiting for one.
    [[nodiscard]] Held acquire(RunTurn turn);
    unsigned count() const { return count_; }

  private:
    void release();

    std::mutex mutex_;
    std::condition_variable freed_;
    const unsigned count_;
    unsigned free_;
    std::multiset<RunTurn> waiting_;
};

}  // namespace qel
