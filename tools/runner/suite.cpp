/*
 * Checks the suite's programs by giving a Scheduler callbacks that run a program, hand on its
 * result and report progress. Results wait in a vector indexed by program between the run and the
 * hand-on. When there is an admit hook, a separate thread admits programs in order while the
 * scheduler works.
 */
#include "suite.h"

#include <chrono>
#include <exception>
#include <optional>
#include <thread>

#include "scheduler.h"

namespace qel {

namespace {

// Goes on after a fail-fast stop, so that the programs checked before it are reported;
// only an error ends it.
void admit_each(const std::vector<Expectation> &expectations,
                const std::function<void(const Expectation &)> &admit, Scheduler &scheduler) {
    for (std::size_t index = 0; index < expectations.size(); ++index) {
        try {
            admit(expectations[index]);
        } catch (...) {
            // This runs on a thread of its own, where an escaping exception would end the process,
            // so it is passed to the scheduler instead.
            scheduler.abort(std::current_exception());
            return;
        }
        if (!scheduler.open(index + 1)) return;
    }
}

}  // namespace

SchedulerOutcome check_suite(const std::vector<Expectation> &expectations, const RunSettings &settings,
                             const Judging &judging, const SchedulerLimits &limits, const SuiteHooks &hooks) {
    Scheduler scheduler(expectations.size(), limits, !hooks.admit);
    // Sized once, so storing one program's result never moves another's.
    std::vector<std::optional<ProgramResult>> checked(expectations.size());
    auto start = std::chrono::steady_clock::now();

    SchedulerWork work;
    work.run = [&](std::size_t index) {
        // A copy for each program, since the position differs and the caller's settings are const.
        RunSettings program_settings = settings;
        program_settings.slots = &scheduler.slots();
        program_settings.position = index;
        checked[index] = check_program(expectations[index], program_settings, judging);
        return checked[index]->failed_run();
    };
    work.hand_on = [&](std::size_t index) {
        // Needs the result stored by work.run for this index; the reset then frees what is left of
        // it.
        if (hooks.on_result) hooks.on_result(std::move(*checked[index]));
        checked[index].reset();
    };
    if (hooks.on_progress) {
        work.tick = [&](const SchedulerSnapshot &snapshot) {
            using namespace std::chrono_literals;
            // Nothing is reported in the first second, so a short suite shows no progress.
            if (std::chrono::steady_clock::now() - start <= 1s) return;
            Progress progress{snapshot.done, expectations.size(), {}};
            for (auto index : snapshot.running) progress.running.push_back(expectations[index].name);
            hooks.on_progress(progress);
        };
    }
    work.on_opened = hooks.on_admitted;

    // Declared after the scheduler and so destroyed before it: the thread is joined while the
    // scheduler it uses still exists, even when run throws.
    std::optional<std::jthread> admitter;
    if (hooks.admit) admitter.emplace([&] { admit_each(expectations, hooks.admit, scheduler); });
    return scheduler.run(work);
}

}  // namespace qel
