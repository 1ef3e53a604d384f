#include "suite.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace qel {

namespace {

class Board {
  public:
    Board(const std::vector<Expectation> &expectations, const RunSettings &settings, const Judging &judging,
          bool fail_fast)
        : expectations_(expectations),
          settings_(settings),
          judging_(judging),
          fail_fast_(fail_fast),
          results_(expectations.size()) {}

    void work();
    std::vector<ProgramResult> report_in_order(const SuiteHooks &hooks);
    void rethrow() const {
        if (error_) std::rethrow_exception(error_);
    }

  private:
    std::optional<std::size_t> take();
    void finish(std::size_t index, std::optional<ProgramResult> result, std::exception_ptr error);
    Progress progress() const;

    const std::vector<Expectation> &expectations_;
    const RunSettings &settings_;
    const Judging &judging_;
    bool fail_fast_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t next_ = 0;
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

void Board::finish(std::size_t index, std::optional<ProgramResult> result, std::exception_ptr error) {
    std::lock_guard lock(mutex_);
    running_.erase(index);
    if (error) {
        if (!error_) error_ = error;
        stopped_ = true;
    } else {
        if (fail_fast_ && result->failed_run()) stopped_ = true;
        results_[index] = std::move(result);
    }
    changed_.notify_all();
}

void Board::work() {
    while (auto index = take()) {
        try {
            finish(*index, check_program(expectations_[*index], settings_, judging_), nullptr);
        } catch (...) {
            finish(*index, std::nullopt, std::current_exception());
        }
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
    std::unique_lock lock(mutex_);
    for (;;) {
        while (reported.size() < results_.size() && results_[reported.size()]) {
            const ProgramResult &result = *results_[reported.size()];
            if (hooks.on_result) hooks.on_result(result);
            reported.push_back(result);
            if (fail_fast_ && result.failed_run()) return reported;
        }
        bool idle = running_.empty() && (stopped_ || next_ == results_.size());
        if (reported.size() == results_.size() || (idle && !results_[reported.size()])) return reported;
        changed_.wait_for(lock, 250ms);
        if (hooks.on_progress && std::chrono::steady_clock::now() - start > 1s) hooks.on_progress(progress());
    }
}

}  // namespace

std::vector<ProgramResult> check_suite(const std::vector<Expectation> &expectations,
                                       const RunSettings &settings, const Judging &judging,
                                       const Schedule &schedule, const SuiteHooks &hooks) {
    Board board(expectations, settings, judging, schedule.fail_fast);
    std::vector<std::jthread> workers;
    unsigned jobs =
        std::max(1u, std::min<unsigned>(schedule.jobs, static_cast<unsigned>(expectations.size())));
    for (unsigned i = 0; i < jobs; ++i) workers.emplace_back([&board] { board.work(); });
    std::vector<ProgramResult> results = board.report_in_order(hooks);
    workers.clear();  // joins them
    board.rethrow();
    return results;
}

}  // namespace qel
