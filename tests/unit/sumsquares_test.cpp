// The sumsquares program's function: squares wrap rather than trap.
#include "sumsquares.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(SumSquares, SquaresAndSumsWrap) {
    const struct {
        int32_t x, y, sum;
    } cases[] = {
        {19, 104, 11177},  {42, 0, 1764},     {-7, -11, 170},    {-4, 3, 25},
        {INT32_MAX, 0, 1}, {INT32_MIN, 0, 0}, {0, INT32_MIN, 0}, {46341, 0, -2147479015},
    };
    for (const auto &c : cases) EXPECT_EQ(_qel_sumsquares(c.x, c.y), c.sum) << c.x << ", " << c.y;
}

}  // namespace
