// The places for runs: at most N processes of the suite at a time.  A free place goes to
// the waiting run that comes first: any program's run with a result file before any
// later run, so that a program whose first run hangs does not take three places while
// other programs wait to start; then the earlier program's run, so that the results are
// ready about in the order they are reported.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>
#include <tuple>

namespace qel {

struct RunTurn {
    std::size_t program = 0;  // the program's place in the suite's order
    int run = 0;              // 0: with a result file, 1: without, 2: traced

    bool operator<(const RunTurn &other) const {
        return std::tuple(run > 0, program, run) < std::tuple(other.run > 0, other.program, other.run);
    }
};

class RunSlots {
  public:
    explicit RunSlots(unsigned count) : count_(count), free_(count) {}
    RunSlots(const RunSlots &) = delete;
    RunSlots &operator=(const RunSlots &) = delete;

    // Holds a place from when acquire returns until it goes.
    class Held {
      public:
        explicit Held(RunSlots &slots) : slots_(slots) {}
        Held(const Held &) = delete;
        Held &operator=(const Held &) = delete;
        ~Held() { slots_.release(); }

      private:
        RunSlots &slots_;
    };

    // Waits until a place is free and no earlier turn is waiting for one.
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
