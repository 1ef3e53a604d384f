// The benchmark's verdict: only an exact figure over its goal is a miss; a timing over its
// goal is shown but never fails the benchmark.
#include <gtest/gtest.h>

#include "table.h"

namespace {

qel::Row exact(const char *measure, double ratio, double goal) {
    return {measure, "1", "", ratio, goal, true, ""};
}
qel::Row timed(const char *measure, double ratio, double goal) {
    return {measure, "1 ms", "", ratio, goal, false, "min 1 ms / median 2 ms / max 3 ms of 5"};
}

TEST(BenchTable, OnlyExactFiguresOverTheirGoalAreMissed) {
    qel::Table table;
    table.section("start-up");
    table.add(exact("at the goal", 1.04, 1.04));
    table.add(exact("under it", 0.99, 1.04));
    table.add(timed("a busy machine's timing", 2.40, 1.15));
    table.add({"no goal", "35 instr", "", {}, {}, true, ""});
    EXPECT_TRUE(table.missed().empty());
    EXPECT_EQ(table.summary(),
              "every goal met: 2 of 2 instruction-count goals; 1 timing or memory figure over its goal (not "
              "judged)");

    table.add(exact("strings (3 libraries)", 1.131, 1.12));
    table.add(exact("intops (2 libraries)", 1.156, 1.14));
    EXPECT_EQ(table.missed(), (std::vector<std::string>{"strings (3 libraries)", "intops (2 libraries)"}));
    EXPECT_EQ(table.summary(),
              "MISSED 2 of 4 instruction-count goals: strings (3 libraries), intops (2 libraries); "
              "1 timing or memory figure over its goal (not judged)");
}

}  // namespace
