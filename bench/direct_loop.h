// The suite's processes started one after another as a plain loop starts them: spawn,
// standard streams to files, wait.  The least the runner's work can cost at -j 1.
#pragma once

#include <vector>

#include "spawn.h"
#include "suite_runs.h"

namespace qel {

class DirectLoop {
  public:
    explicit DirectLoop(const std::vector<DirectRun> &runs);
    // Runs every process once, in order.  Throws std::runtime_error when one cannot start.
    void run() const;

  private:
    std::vector<SpawnPlan> plans_;
};

}  // namespace qel
