// Two traces compared call by call: the first call whose arguments, answer or ending
// differ, in the words a report leads with.
#include "call_comparison.h"

#include <gtest/gtest.h>

#include "call_difference_text.h"
#include "trace_calls.h"

namespace {

// Returns "" when the two traces agree, so the table below can hold its expectation in one string:
// either the words of a difference or nothing. Both texts go through calls_of() first, so parsing
// and comparing are tested together here.
std::string first_difference(const std::string &expected, const std::string &actual) {
    auto difference = qel::first_call_difference(qel::calls_of(expected), qel::calls_of(actual));
    return difference ? qel::call_difference_text(*difference) : "";
}

// Covers the rules for how a call may end. An expected "-> exit" is met by a signal or by a line
// cut short, but not by a return; an expected return is met by nothing but a return. Where two
// calls differ, the words blame the first one: in the qel_idiv row the printint after it differs
// too, and is not mentioned.
TEST(CallComparison, NamesTheFirstCallThatDiffers) {
    // Every expected trace in the table opens with this call, so most differences are found after
    // a call that agrees, and the last two "no call" messages have a known name to give.
    const std::string init = "qel_runtime_init()\n";
    // Two reads with different answers. When a later print shows "two" where "one" was expected,
    // the wording can tell that the first string now holds the second line.
    const std::string two_lines = init + "readline() = \"one\"\nreadline() = \"two\"\n";
    // The same set-up for joined strings. Printing "cd" for "ab" matches the second join's answer,
    // so that call is named; "zz" matches neither answer, so the message says no more than that
    // the string has changed.
    const std::string two_joins =
        init + "string_join(\"a\", \"b\") = \"ab\"\nstring_join(\"c\", \"d\") = \"cd\"\n";
    struct Case {
        const char *what;
        // Whole trace texts, in which the final newline counts: "printint(23)" without one is a
        // call that did not return, while the same text with a newline is a call that did.
        std::string expected, actual;
        std::string words;  // empty: every call agrees
    };
    // The remark about an earlier answer belongs to strings: the row where qel_idiv returned 23
    // and printint then got 0 follows the same pattern with an int and expects no such remark.
    const Case cases[] = {
        {"the same calls", init + "qel_idiv(25, 2) = 12\n", init + "qel_idiv(25, 2) = 12\n", ""},
        {"another answer", init + "qel_idiv(-25, 2) = -12\nprintint(-12)\n",
         init + "qel_idiv(-25, 2) = -13\nprintint(-13)\n", "qel_idiv(-25, 2) returned -13, expected -12"},
        {"a call that must end the run returned", init + "qel_error(\"assertion failure\") -> exit\n",
         init + "qel_error(\"assertion failure\")\n",
         "qel_error(\"assertion failure\") returned; it must end the run"},
        {"... with an answer", init + "qel_array_alloc(4, -2) -> exit\n",
         init + "qel_array_alloc(4, -2) = A1\nqel_runtime_cleanup()\n",
         "qel_array_alloc(4, -2) returned A1; it must end the run"},
        {"ended by a signal, not exit", init + "qel_abort(\"m\") -> exit\n",
         init + "qel_abort(\"m\") -> signal 6 (Aborted)\n", ""},
        {"ended without exit's hooks", init + "qel_abort(\"m\") -> exit\n", init + "qel_abort(\"m\")", ""},
        {"a call that must return ended the run", init + "printint(23)\nqel_runtime_cleanup()\n",
         init + "printint(23) -> signal 11 (Segmentation fault)\n",
         "printint(23) ended the run by signal 11 (Segmentation fault); it must return"},
        {"... through exit", init + "printint(23)\n", init + "printint(23) -> exit\n",
         "printint(23) ended the run through exit; it must return"},
        {"... its line never ended", init + "printint(23)\n", init + "printint(23)",
         "printint(23) ended the run without returning; it must return"},
        {"other arguments", init + "printint(23)\n", init + "printint(0)\n",
         "printint(0), expected printint(23)"},
        {"an int argument that an earlier call returned", init + "qel_idiv(46, 2) = 23\nprintint(23)\n",
         init + "qel_idiv(46, 2) = 23\nprintint(0)\n", "printint(0), expected printint(23)"},
        {"another operation", init + "printint(3)\n", init + "print(\"3\")\n",
         "print(\"3\"), expected printint(3)"},
        {"a line read overwritten by the next", two_lines + "print(\"one\")\n",
         two_lines + "print(\"two\")\n",
         "print(\"two\"), expected print(\"one\"): the string the first readline() returned now holds the "
         "second line"},
        {"a joined string overwritten by the next join", two_joins + "print(\"ab\")\n",
         two_joins + "print(\"cd\")\n",
         "print(\"cd\"), expected print(\"ab\"): the string the first string_join() returned now holds what "
         "the second string_join() returned"},
        {"a string changed to what no call returned", two_joins + "print(\"ab\")\n",
         two_joins + "print(\"zz\")\n",
         "print(\"zz\"), expected print(\"ab\"): the string the first string_join() returned has changed "
         "since"},
        {"the run stopped making calls", init + "qel_runtime_cleanup()\n", init,
         "the run made no call after qel_runtime_init(); expected qel_runtime_cleanup() next"},
        {"no call at all", init, "", "the run made no call; expected qel_runtime_init() first"},
        {"a call after the last expected", init, init + "print(\"x\")\n",
         "print(\"x\") after the last call expected"},
        {"quotes, commas and arrows inside strings",
         init + "string_join(\"a, b) = \", \" -> exit\") = \"x\"\n",
         init + "string_join(\"a, b) = \", \" -> exit\") = \"y\"\n",
         "string_join(\"a, b) = \", \" -> exit\") returned \"y\", expected \"x\""},
        {"escaped quotes and chars", init + "char_chr(39) = '\\''\nprint(\"\\\"), \")\n",
         init + "char_chr(39) = '\\''\nprint(\"\\\"), \")\n", ""},
        {"a string the tracer cut", init + "readline() = \"ab\"... (300 bytes)\n",
         init + "readline() = \"ab\"... (255 bytes)\n",
         "readline() returned \"ab\"... (255 bytes), expected \"ab\"... (300 bytes)"},
        {"a process the program started", init + "[pid 7] printint(1)\n", init + "[pid 9] printint(1)\n",
         "[pid 9] printint(1), expected [pid 7] printint(1)"},
    };
    // EXPECT lets the remaining rows run after a failure, and the label tells which row failed.
    for (const auto &c : cases) EXPECT_EQ(first_difference(c.expected, c.actual), c.words) << c.what;
}

// Checks the parser by itself, on text chosen so that a simple split at commas or brackets would
// give wrong parts.
TEST(CallComparison, ReadsEachCallsPartsAsTheTraceShowsThem) {
    // Five lines give five calls: the fourth has no call shape but still takes a place, and the
    // last has no newline, which makes it unfinished.
    auto calls = qel::calls_of(
        "qel_array_sub(A1, 3, 4) = A1[3]\nstring_join(\"x, y\", \"(z\") = \"x, y(z\"\nprint(\"a\") -> exit\n"
        "not a call\nqel_abort(\"m\")");
    // ASSERT, because the indexing below would read past the end of a shorter vector.
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].operation, "qel_array_sub");
    // The extra brackets keep the macro from taking the commas inside the braces as separators of
    // its own arguments.
    EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"A1", "3", "4"}));
    EXPECT_EQ(calls[0].answer, "A1[3]");
    // Strings keep their quotes. The comma in "x, y" does not start a new argument, and the
    // bracket in "(z" does not upset the search for the closing one.
    EXPECT_EQ(calls[1].arguments, (std::vector<std::string>{"\"x, y\"", "\"(z\""}));
    EXPECT_EQ(calls[1].answer, "\"x, y(z\"");
    EXPECT_EQ(calls[2].ending, qel::CallEnding::exited);
    // A line that is not a call is kept and marked instead of dropped, and its whole text stays
    // available through call_text().
    EXPECT_FALSE(calls[3].shaped);
    EXPECT_EQ(calls[3].call_text(), "not a call");
    // Nothing follows the closing bracket, not even a newline, so the call counts as unfinished
    // and not as returned.
    EXPECT_EQ(calls[4].ending, qel::CallEnding::unfinished);
    EXPECT_EQ(calls[4].call_text(), "qel_abort(\"m\")");
}

// On the program's line long texts are cut, a string the tracer cut keeping its length.
TEST(CallComparison, TheBriefCutsLongTextsAndKeepsTheLengths) {
    // Both traces show the same 40 letters, so the stated lengths, 900 and 255 bytes, are the
    // whole difference. A brief that cut them off would show two equal texts.
    std::string line(40, 'a');
    auto difference =
        qel::first_call_difference(qel::calls_of("readline() = \"" + line + "\"... (900 bytes)\n"),
                                   qel::calls_of("readline() = \"" + line + "\"... (255 bytes)\n"));
    // Must hold before the dereference below, so it ends the test on failure.
    ASSERT_TRUE(difference);
    // The limit of 8 counts the opening quote: one quote and seven letters remain, then the dots
    // and the length, which are not part of the limit.
    EXPECT_EQ(qel::call_difference_brief(*difference, 8),
              "readline() returned \"aaaaaaa... (255 bytes), expected \"aaaaaaa... (900 bytes)");
}

// Words run up to "tenth" and digits with a suffix follow. The suffix depends on the last two
// digits: 21 gives "21st", but 11 and 111 give "th" although they end in 1, and 102 gives "102nd".
TEST(CallComparison, OrdinalWords) {
    const std::pair<std::size_t, const char *> cases[] = {
        {1, "first"}, {2, "second"}, {10, "tenth"}, {11, "11th"},   {12, "12th"},   {13, "13th"},
        {21, "21st"}, {22, "22nd"},  {23, "23rd"},  {111, "111th"}, {102, "102nd"},
    };
    for (const auto &[ordinal, word] : cases) EXPECT_EQ(qel::ordinal_word(ordinal), word) << ordinal;
}

// Plain literals for the shorter table below, whose rows carry no label; a failure shows the
// actual trace instead.
struct TraceCase {
    const char *expected;
    const char *actual;
    const char *difference;  // empty: none
};

// Unlike the first table, these traces have no opening qel_runtime_init(), so a difference can lie
// in the very first call. An agreeing row is checked on the optional itself and not through its
// wording.
TEST(CallDifference, NamesTheFirstCallWhoseAnswerArgumentsOrEndingDiffer) {
    // The readline row has a single read, so "two" matches no answer and the message can say only
    // that the string has changed. The row with "a) = b" checks that brackets and an equals sign
    // inside quotes do not end the call early.
    const TraceCase cases[] = {
        {"qel_idiv(-25, 2) = -12\nprintint(-12)\n", "qel_idiv(-25, 2) = -13\nprintint(-13)\n",
         "qel_idiv(-25, 2) returned -13, expected -12"},
        {"qel_error(\"oops\") -> exit\n", "qel_error(\"oops\")\nprintln(\"after\")\n",
         "qel_error(\"oops\") returned; it must end the run"},
        {"readline() = \"one\"\nprint(\"one\")\n", "readline() = \"one\"\nprint(\"two\")\n",
         "print(\"two\"), expected print(\"one\"): the string the first readline() returned has changed "
         "since"},
        {"qel_alloc(8) = R1\n", "qel_alloc(8) -> signal 11 (Segmentation fault)\n",
         "qel_alloc(8) ended the run by signal 11 (Segmentation fault); it must return"},
        {"print(\"a) = b\")\nprintint(1)\n", "print(\"a) = b\")\n",
         "the run made no call after print(\"a) = b\"); expected printint(1) next"},
        {"printint(1)\n", "printint(1)\nprintint(2)\n", "printint(2) after the last call expected"},
        {"qel_error(\"x\") -> exit\n", "qel_error(\"x\")", ""},  // cut short by _exit: it ended too
        // Another process's calls are calls of the run too.
        {"print(\"same\")\n[pid 7] print(\"child\")\n", "print(\"same\")\n",
         "the run made no call after print(\"same\"); expected [pid 7] print(\"child\") next"},
    };
    for (const TraceCase &each : cases) {
        auto difference =
            qel::first_call_difference(qel::calls_of(each.expected), qel::calls_of(each.actual));
        // An empty literal starts with its terminating zero, so looking at the first character is
        // enough.
        if (*each.difference == '\0') {
            // The dereference in the message is evaluated only when the expectation fails, which
            // is when a difference exists.
            EXPECT_FALSE(difference) << each.actual << " gave " << qel::call_difference_text(*difference);
        } else {
            // Ends the whole test when there is no difference, since the next line dereferences
            // it.
            ASSERT_TRUE(difference) << each.actual;
            EXPECT_EQ(qel::call_difference_text(*difference), each.difference);
        }
    }
}

}  // namespace
