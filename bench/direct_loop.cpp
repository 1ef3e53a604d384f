/*
 * Builds a complete spawn plan for each run in the constructor, so that run() has only to start a
 * process and wait for it before starting the next.
 */
#include "direct_loop.h"

namespace qel {

DirectLoop::DirectLoop(const std::vector<DirectRun> &runs) {
    for (const auto &run : runs) {
        // Everything is stored as strings here, so the timed loop formats no paths.
        plans_.push_back({.argv = run.command,
                          .envp = environment_with(run.environment),
                          .input = run.input.empty() ? "/dev/null" : run.input.string(),
                          .output = (run.directory / "stdout").string(),
                          .errors = (run.directory / "stderr").string(),
                          .directory = run.directory.string()});
    }
}

void DirectLoop::run() const {
    for (const auto &plan : plans_) wait_for(spawn(plan));
}

}  // namespace qel
