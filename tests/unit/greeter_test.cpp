// The greeter end to end: the prompt, then the greeting made of the first line as readline
// returns it (how readline treats line ends is the runtime tests' business), and a
// missing line is a runtime error with no greeting.
#include <gtest/gtest.h>

#include <string>

#include "failure.h"
#include "launch.h"
#include "process.h"

namespace {

const std::string prompt = "What's your name? ";

qel::ProcessResult greet(const std::string &input) {
    return launch(QEL_GREETER, {}, {.environment = {{"QEL_RESULT_FILE", std::nullopt}}, .input = input});
}

TEST(Greeter, GreetsTheLineAsReadlineReturnedIt) {
    const struct {
        const char *name;
        std::string input, greeting;
    } cases[] = {
        {"a line", "abc\n", "Hello, abc!\n"},
        {"an empty line", "\n", "Hello, !\n"},
        {"blanks kept on both sides", "  Ann-Marie O'Neil, Esq.  \n", "Hello,   Ann-Marie O'Neil, Esq.  !\n"},
        {"only the first of two lines", "first\nsecond\n", "Hello, first!\n"},
    };
    for (const auto &c : cases) {
        qel::ProcessResult run = greet(c.input);
        EXPECT_EQ(run.out, prompt + c.greeting + "0\n") << c.name;
        EXPECT_EQ(run.err, "") << c.name;
        EXPECT_EQ(run.how_it_ended(), "exit status 0") << c.name;
    }
}

TEST(Greeter, EndOfInputBeforeAnyLineIsARuntimeError) {
    qel::ProcessResult run = greet("");
    EXPECT_EQ(run.out, prompt);
    EXPECT_EQ(run.err, "runtime error: readline: end of input\n");
    EXPECT_EQ(run.how_it_ended(), "exit status " + std::to_string(QEL_EXIT_RUNTIME_ERROR));
}

}  // namespace
