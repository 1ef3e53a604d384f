#include "suite.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "run_slots.h"

namespace qel {

namespace {

class Board {
  public:
    Board(const std::vector<Expectation> &expectations, const RunSettings &settings, const Judging &judging,
          const Schedule &schedule, bool admitting)
        : expectations_(expectations),
          settings_(settings),
          judging_(judging),
          max_failures_(schedule.max_failures),
          jobs_(std::max(1u, schedule.jobs)),
          slots_(jobs_),
          admitted_(admitting ? 0 : expectations.size()),
          results_(expectations.size()) {}

    void work();
    void admit_each(const std::function<void(const Expectation &)> &admit);
    std::vector<ProgramResult> report_in_order(const SuiteHooks &hooks);
    void rethrow() const {
        if (error_) std::rethrow_exception(error_);
    }

  private:
    std::optional<std::size_t> take();
    bool wait_for_admission(std::size_t index);
    void finish(std::size_t index, std::optional<ProgramResult> result, std::exception_ptr error);
    void fail(std::exception_ptr error);
    Progress progress() const;

    const std::vector<Expectation> &expectations_;
    const RunSettings &settings_;
    const Judging &judging_;
    bool enough_failures(std::size_t failures) const {
        return max_failures_ != 0 && failures >= max_failures_;
    }

    std::size_t max_failures_;
    std::size_t failures_ = 0;
    unsigned jobs_;
    RunSlots slots_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;
    std::size_t admitted_;  // the programs before this one may run
    bool stopped_ = false;
    std::set<std::size_t> running_;
    std::vector<std::optional<ProgramResult>> results_;
    std::exception_ptr error_;
};

std::optional<std::size_t> Board::take() {
    std::lock_guard lock(mutex_);
    if (stopped_ || next_ == expectations_.size()) return std::nullopt;
    running_.insert(next_);
    return next_++;
}

// False when the suite stopped first.
bool Board::wait_for_admission(std::size_t index) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return admitted_ > index || error_; });
    return admitted_ > index && !error_;
}

void Board::fail(std::exception_ptr error) {
    if (!error_) error_ = error;
    stopped_ = true;
}

void Board::finish(std::size_t index, std::optional<ProgramResult> result, std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    running_.erase(index);
    if (error) {
        fail(error);
    } else if (result) {
        if (result->failed_run() && enough_failures(++failures_)) stopped_ = true;
        results_[index] = std::move(result);
    }
    changed_.notify_all();
}

void Board::work() {
    while (auto index = take()) {
        if (!wait_for_admission(*index)) {
            finish(*index, std::nullopt, nullptr);
            continue;
        }
        RunSettings settings = settings_;
        settings.slots = &slots_;
        settings.position = *index;
        try {
            finish(*index, check_program(expectations_[*index], settings, judging_), nullptr);
        } catch (...) {
            finish(*index, std::nullopt, std::current_exception());
        }
    }
}

// Goes on after a fail-fast stop, so that the programs checked before it are reported;
// only an error ends it.
void Board::admit_each(const std::function<void(const Expectation &)> &admit) {
    for (std::size_t index = 0; index < expectations_.size(); ++index) {
        try {
            admit(expectations_[index]);
        } catch (...) {
            std::lock_guard lock(mutex_);
            fail(std::current_exception());
            changed_.notify_all();
            return;
        }
        std::lock_guard lock(mutex_);
        if (error_) return;
        admitted_ = index + 1;
        changed_.notify_all();
    }
}

Progress Board::progress() const {
    Progress progress{0, expectations_.size(), {}};
    for (const auto &result : results_) progress.done += result.has_value();
    for (auto index : running_) progress.running.push_back(expectations_[index].name);
    return progress;
}

std::vector<ProgramResult> Board::report_in_order(const SuiteHooks &hooks) {
    using namespace std::chrono_literals;
    auto start = std::chrono::steady_clock::now();
    std::vector<ProgramResult> reported;
    std::size_t failures = 0;
    bool all_admitted = false;
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!all_admitted && admitted_ == results_.size()) {
            all_admitted = true;
            if (hooks.on_admitted) hooks.on_admitted();
        }
        while (all_admitted && reported.size() < results_.size() && results_[reported.size()]) {
            const ProgramResult &result = *results_[reported.size()];
            if (hooks.on_result) hooks.on_result(result);
            reported.push_back(result);
            if (result.failed_run() && enough_failures(++failures)) return reported;
        }
        bool idle = running_.empty() && (stopped_ || next_ == results_.size());
        if (reported.size() == results_.size() || (idle && (error_ || !results_[reported.size()])))
            return reported;
        changed_.wait_for(lock, 250ms);
        if (hooks.on_progress && std::chrono::steady_clock::now() - start > 1s) hooks.on_progress(progress());
    }
}

}  // namespace

std::vector<ProgramResult> check_suite(const std::vector<Expectation> &expectations,
                                       const RunSettings &settings, const Judging &judging,
                                       const Schedule &schedule, const SuiteHooks &hooks) {
    Board board(expectations, settings, judging, schedule, static_cast<bool>(hooks.admit));
    std::optional<std::jthread> admitter;
    if (hooks.admit) admitter.emplace([&] { board.admit_each(hooks.admit); });
    std::vector<std::jthread> workers;
    unsigned programs_at_once =
        std::max(1u, std::min<unsigned>(schedule.jobs, static_cast<unsigned>(expectations.size())));
    for (unsigned i = 0; i < programs_at_once; ++i) workers.emplace_back([&board] { board.work(); });
    std::vector<ProgramResult> results = board.report_in_order(hooks);
    workers.clear();  // joins them
    admitter.reset();
    board.rethrow();
    return results;
}

}  // namespace qel
