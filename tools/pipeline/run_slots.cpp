#include "run_slots.h"

namespace qel {

RunSlots::Held RunSlots::acquire(RunTurn turn) {
    std::unique_lock lock(mutex_);
    auto mine = waiting_.insert(turn);
    freed_.wait(lock, [&] { return free_ > 0 && waiting_.begin() == mine; });
    waiting_.erase(mine);
    --free_;
    // The next in turn may find a slot still free.
    freed_.notify_all();
    return Held(*this);
}

void RunSlots::release() {
    std::lock_guard lock(mutex_);
    ++free_;
    freed_.notify_all();
}

}  // namespace qel
