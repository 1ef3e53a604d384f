// Learning printint's and println's forms from a run's stdout: which forms a runtime may
// take, what the search shows as expected when none explains the output, and that its
// work stays linear in the output however long the output is.
#include "forms.h"

#include <gtest/gtest.h>

#include "interruption.h"
#include "launch.h"

namespace {

// The console calls of intops' first line, and the result line after them.
std::vector<qel::Segment> first_line_of_intops() {
    auto segments = qel::console_output_of(
        "printint(-2147483648)\nprint(\"   \")\nprintint(2147483647)\nprint(\"   \")\nprintint(-375)\n"
        "print(\"   \")\nprintint(12)\nprintln(\"\")\n");
    segments->push_back({qel::Segment::Kind::text, "0\n", 0});
    return *segments;
}

std::string ours_first_line() { return "-2147483648   2147483647   -375   12\n0\n"; }

// The same ints, the non-negative one first, and no result line.
std::vector<qel::Segment> positive_first() {
    return *qel::console_output_of(
        "printint(2147483647)\nprint(\"   \")\nprintint(-2147483648)\nprint(\"   \")\n");
}

// A zero first, then a positive and a negative int.
std::vector<qel::Segment> zero_first() {
    return *qel::console_output_of(
        "printint(0)\nprint(\"   \")\nprintint(5)\nprint(\"   \")\nprintint(-5)\nprint(\"   \")\n");
}

TEST(Forms, AnExplicitPlusSignIsOneIntFormLikeAFixedPrefix) {
    const struct {
        const char *what;
        std::vector<qel::Segment> segments;
        std::string out;
        bool matched;
        std::string int_minus_one, int_one;  // as the forms learnt write them
    } cases[] = {
        {"ours", first_line_of_intops(), ours_first_line(), true, "-1", "1"},
        {"a plus sign before every non-negative int", first_line_of_intops(),
         "-2147483648   +2147483647   -375   +12\n0\n", true, "-1", "+1"},
        {"a plus sign, the first int non-negative", positive_first(), "+2147483647   -2147483648   ", true,
         "-1", "+1"},
        {"a plus sign and a fixed prefix", first_line_of_intops(),
         "<-2147483648   <+2147483647   <-375   <+12\n0\n", true, "<-1", "<+1"},
        {"a fixed prefix ending in a plus", first_line_of_intops(),
         "+-2147483648   +2147483647   +-375   +12\n0\n", true, "+-1", "+1"},
        {"a fixed prefix ending in a plus, the first int non-negative", positive_first(),
         "+2147483647   +-2147483648   ", true, "+-1", "+1"},
        {"a plus sign before zero and every positive int", zero_first(), "+0   +5   -5   ", true, "-1", "+1"},
        {"a plus sign before zero only", zero_first(), "+0   5   -5   ", false, "", ""},
        {"a plus sign on one int only", first_line_of_intops(), "-2147483648   +2147483647   -375   12\n0\n",
         false, "", ""},
        {"a plus sign on a negative int", first_line_of_intops(),
         "+-2147483648   +2147483647   -375   +12\n0\n", false, "", ""},
    };
    for (const auto &c : cases) {
        qel::FormMatch match = qel::learn_forms(c.segments, c.out, false);
        EXPECT_EQ(match.matched, c.matched) << c.what;
        if (!c.matched || !match.matched) continue;
        EXPECT_EQ(match.forms.int_text(-1), c.int_minus_one) << c.what;
        EXPECT_EQ(match.forms.int_text(1), c.int_one) << c.what;
        EXPECT_EQ(qel::render(c.segments, match.forms), c.out) << c.what;
        EXPECT_EQ(qel::forms_not_ours(match.forms).empty(), c.int_one == "1") << c.what;
    }
}

// When no forms explain the output, the expected text shown is the calls' output under
// the forms learnt before the first byte unexplained, and ours for the rest: never a
// form that swallowed the text printed after the int into its suffix.
TEST(Forms, TheExpectedTextComesFromFormsARuntimeCouldWrite) {
    const struct {
        const char *what;
        std::string out;
        std::size_t furthest;
        std::string expected_start;
    } cases[] = {
        {"a print that writes a byte more", "-2147483648   |2147483647   |-375   |12\n0\n", 14,
         "-2147483648   2147483647   -375   "},
        {"the prefix changes at the second int", "<-2147483648>   [2147483647]   <-375>   <12>\n0\n", 16,
         "<-2147483648>   <2147483647>   <-375>"},
        {"a blank suffix, then none", "-2147483648    2147483647   -375   12\n0\n", 28,
         "-2147483648    2147483647    -375 "},
    };
    for (const auto &c : cases) {
        auto segments = first_line_of_intops();
        qel::FormMatch match = qel::learn_forms(segments, c.out, false);
        ASSERT_FALSE(match.matched) << c.what;
        EXPECT_EQ(match.furthest, c.furthest) << c.what;
        EXPECT_TRUE(qel::render(segments, match.partial).starts_with(c.expected_start))
            << c.what << ": " << qel::render(segments, match.partial);
    }
}

// A runtime whose print never ends fills the capture: the search does a bounded amount
// of work for each byte, wherever the output stops making sense.
TEST(Forms, TheSearchWorkIsLinearInTheOutput) {
    constexpr std::size_t size = std::size_t{256} << 10;
    auto repeated = [](std::string head, std::string_view unit) {
        while (head.size() < size) head += unit;
        return head;
    };
    auto println_lines = *qel::console_output_of("println(\"a\")\nprintln(\"\")\nprintint(1)\n");
    const struct {
        const char *what;
        std::vector<qel::Segment> segments;
        std::string out;
        bool prefix_only;
    } cases[] = {
        {"blanks after the first int", first_line_of_intops(), repeated("-2147483648", "   "), false},
        {"blanks after the first int, the run failing", first_line_of_intops(),
         repeated("-2147483648", "   "), true},
        {"line ends after the first line", println_lines, repeated("a", "\n"), false},
        {"line ends after the first line, the run failing", println_lines, repeated("a", "\r\n"), true},
        {"text without end", first_line_of_intops(), repeated("", "x"), false},
    };
    for (const auto &c : cases) {
        qel::FormMatch match = qel::learn_forms(c.segments, c.out, c.prefix_only);
        EXPECT_FALSE(match.matched) << c.what;
        EXPECT_LE(match.steps, 16 * c.out.size()) << c.what;
    }
}

TEST(Forms, AnInterruptStopsTheSearch) {
    std::string out = "-2147483648";
    while (out.size() < (std::size_t{8} << 20)) out += "   ";
    auto result = run_in_child([&] {
        qel::stop_runs(SIGTERM);
        try {
            qel::learn_forms(first_line_of_intops(), out, false);
        } catch (const qel::Interrupted &) {
            std::_Exit(42);
        }
    });
    EXPECT_TRUE(result.ending.exit_status() == 42) << result.how_it_ended();
}

}  // namespace
