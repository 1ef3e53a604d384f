// The scheduler that both tools run their cases through: the order it hands cases on in,
// whatever order they finish in; the stop after enough failures; the cases at a time.
#include "scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// How a case waits before it ends, to force an order of finishing.
enum class Wait {
    none,
    for_next_done,        // case i ends only after case i + 1: they finish in reverse
    for_previous_handed,  // case i ends only after case i - 1 was handed on
    briefly,              // a few milliseconds, so that cases overlap
};

struct Row {
    const char *what;
    std::size_t count;
    unsigned jobs;
    // Zero sets no limit: the row of 12 cases has case 7 failing under a limit of 0 and still
    // expects all 12 handed on.
    std::size_t max_failures;
    std::set<std::size_t> failing;
    Wait wait;
    std::size_t handed_on;    // the first this many, in order
    std::size_t max_started;  // at most this many ran
};

// The first row needs as many jobs as cases: case 0 waits for 1, 1 for 2, and so on to case 4, so
// with fewer jobs each running case would wait for one not yet started. In the third row one job
// runs cases 0 to 3, where 1 and 3 fail; the second failure meets the limit of 2, so 4 are handed
// on and 4 started.
const Row rows[] = {
    {"in order though they finish in reverse", 5, 5, 0, {}, Wait::for_next_done, 5, 5},
    {"each handed on before the later ones end", 4, 2, 0, {}, Wait::for_previous_handed, 4, 4},
    {"one at a time, nothing starts after the second failure", 8, 1, 2, {1, 3, 5}, Wait::none, 4, 4},
    {"fewer failures than the limit stop nothing", 6, 3, 3, {0, 4}, Wait::none, 6, 6},
    {"in parallel, handed on up to the failure that reached the limit", 20, 3, 1, {2}, Wait::briefly, 3, 20},
    {"never more at a time than the jobs", 12, 3, 0, {7}, Wait::briefly, 12, 12},
    {"one job though there are many cases", 6, 1, 0, {}, Wait::briefly, 6, 6},
    {"more jobs than cases", 2, 8, 0, {1}, Wait::none, 2, 2},
    {"no cases", 0, 4, 1, {}, Wait::none, 0, 0},
};

// A row is shown by what it checks, so that the test names stay the same from build to build.
void PrintTo(const Row &row, std::ostream *out) { *out << row.what; }

class Table : public ::testing::TestWithParam<Row> {};

TEST_P(Table, HandsOnInOrderStopsAndKeepsToTheJobs) {
    const Row &row = GetParam();
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by the mutex even for different indexes, since a vector of bool packs several
    // elements into one byte.
    std::vector<bool> done(row.count, false);
    std::vector<bool> handed(row.count, false);
    std::vector<std::size_t> order;
    std::atomic<std::size_t> started{0};
    std::atomic<unsigned> at_once{0};
    std::atomic<unsigned> most_at_once{0};
    std::atomic<bool> waited_too_long{false};
    bool handed_before_done = false;

    // The wait releases the lock so that other cases can set the flag it looks for. Its ten-second
    // bound turns a scheduler that never brings that flag about into a failed expectation instead
    // of a hung test.
    auto wait_for = [&](std::unique_lock<std::mutex> &lock, auto ready) {
        if (!changed.wait_for(lock, 10s, ready)) waited_too_long = true;
    };
    qel::SchedulerWork work;
    work.run = [&](std::size_t index) {
        ++started;
        unsigned now = ++at_once;
        unsigned most = most_at_once;
        // Raises the recorded peak to this thread's count. A failed exchange reloads the peak into
        // `most`, so the loop also ends once another thread has stored an equal or higher one.
        while (now > most && !most_at_once.compare_exchange_weak(most, now)) {
        }
        {
            // The lock ends with this block, before the sleep, or the cases meant to overlap would
            // sleep one after another.
            std::unique_lock lock(mutex);
            if (row.wait == Wait::for_next_done && index + 1 < row.count)
                wait_for(lock, [&] { return done[index + 1]; });
            if (row.wait == Wait::for_previous_handed && index > 0)
                wait_for(lock, [&] { return handed[index - 1]; });
        }
        if (row.wait == Wait::briefly) std::this_thread::sleep_for(3ms);
        // Lowered before the case returns, so a successor on the same job is not counted along
        // with it and the peak cannot read too high.
        --at_once;
        std::lock_guard lock(mutex);
        done[index] = true;
        changed.notify_all();
        return row.failing.count(index) != 0;
    };
    work.hand_on = [&](std::size_t index) {
        std::lock_guard lock(mutex);
        // Looks at all cases up to this one, not just its own flag, so handing on past an
        // unfinished earlier case shows as well. Once set, the flag stays set.
        for (std::size_t i = 0; i <= index; ++i) handed_before_done = handed_before_done || !done[i];
        handed[index] = true;
        order.push_back(index);
        changed.notify_all();
    };

    qel::Scheduler scheduler(row.count, {row.jobs, row.max_failures});
    qel::SchedulerOutcome outcome = scheduler.run(work);

    std::vector<std::size_t> expected(row.handed_on);
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = i;
    EXPECT_EQ(order, expected);
    EXPECT_EQ(outcome.handed_on, row.handed_on);
    EXPECT_FALSE(handed_before_done);
    EXPECT_FALSE(waited_too_long);
    // Only bounds hold with several jobs: cases after the one that reached the limit may already
    // have started. Every case handed on must have run, which gives the lower bound.
    EXPECT_LE(started.load(), row.max_started);
    EXPECT_GE(started.load(), row.handed_on);
    EXPECT_EQ(started.load() + outcome.not_started, row.count);
    EXPECT_LE(most_at_once.load(), row.jobs);
}

// The row's words in one identifier, for the test's name.
std::string name_of(const ::testing::TestParamInfo<Row> &info) {
    std::string name;
    bool capital = true;
    for (const char *c = info.param.what; *c != '\0'; ++c) {
        // The cast matters because isalnum and toupper are undefined for negative char values.
        // Test names allow no blanks or commas, so each run of them is dropped and the next letter
        // raised: "no cases" becomes "NoCases".
        if (std::isalnum(static_cast<unsigned char>(*c)) == 0) {
            capital = true;
            continue;
        }
        name += capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        capital = false;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Scheduler, Table, ::testing::ValuesIn(rows), name_of);

TEST(Scheduler, WhatACaseThrowsIsRethrownAndStartsNoMore) {
    std::atomic<std::size_t> started{0};
    qel::SchedulerWork work;
    std::vector<std::size_t> order;
    work.run = [&](std::size_t index) {
        ++started;
        if (index == 2) throw std::runtime_error("case 2");
        return false;
    };
    work.hand_on = [&](std::size_t index) { order.push_back(index); };
    // One job makes the counts exact: cases 0 and 1 end and are handed on, case 2 is counted and
    // then throws. With no failure limit, only the exception can keep the other seven from
    // starting.
    qel::Scheduler scheduler(10, {1, 0});
    EXPECT_THROW(scheduler.run(work), std::runtime_error);
    EXPECT_EQ(started.load(), 3u);
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1}));
}

TEST(Scheduler, NoCaseRunsBeforeItIsOpenedNorIsHandedOnBeforeAllAre) {
    const std::size_t count = 4;
    qel::Scheduler scheduler(count, {2, 0}, false);
    std::atomic<std::size_t> opened{0};
    std::atomic<bool> ran_unopened{false};
    std::vector<std::string> events;
    qel::SchedulerWork work;
    work.run = [&](std::size_t index) {
        if (index >= opened) ran_unopened = true;
        return false;
    };
    work.on_opened = [&] { events.push_back("opened"); };
    work.hand_on = [&](std::size_t index) { events.push_back(std::to_string(index)); };
    // Declared after the scheduler, so the thread is joined before the scheduler it calls is
    // destroyed.
    std::jthread opener([&] {
        for (std::size_t i = 1; i <= count; ++i) {
            std::this_thread::sleep_for(5ms);
            // Stored before the scheduler is told, so a case let in by open(i) already sees its
            // index below `opened`; the other way round, a rightly opened case could look
            // unopened.
            opened = i;
            scheduler.open(i);
        }
    });
    scheduler.run(work);
    EXPECT_FALSE(ran_unopened);
    EXPECT_EQ(events, (std::vector<std::string>{"opened", "0", "1", "2", "3"}));
}

}  // namespace
