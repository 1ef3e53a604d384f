// The runner reports what differs, with bytes made visible, and says when it cannot
// run the suite as asked.
#include <gtest/gtest.h>

#include <filesystem>

#include "difference.h"
#include "file_bytes.h"
#include "process.h"
#include "temporary_directory.h"

namespace fs = std::filesystem;

namespace {

qel::ProcessResult run_suite(std::vector<std::string> arguments) {
    qel::ProcessSpec launch;
    launch.program = QEL_RUNNER;
    launch.arguments = std::move(arguments);
    return qel::run_process(launch);
}

class Runner : public ::testing::Test {
  protected:
    void SetUp() override { fs::copy(QEL_EXPECTED_DIR "/minusone", expected_ / "minusone"); }

    void write(const char *file, const std::string &text) {
        qel::write_file(expected_ / "minusone" / file, text);
    }

    qel::TemporaryDirectory directory_{"runner"};
    const fs::path &expected_ = directory_.path();
};

TEST_F(Runner, PassingProgramEndsWithTheCounts) {
    auto run = run_suite({"--expected", expected_.string()});
    EXPECT_EQ(run.how_it_ended(), "exit status 0");
    EXPECT_NE(run.out.find("PASS minusone"), std::string::npos) << run.out;
    EXPECT_TRUE(run.out.ends_with("\n1 passed, 0 failed\n") || run.out.ends_with("1 passed, 0 failed\n"));
}

TEST_F(Runner, ShowsEveryDifferenceWithVisibleBytes) {
    write("stdout", "-1 \n");
    write("outcome", "status 3\nrecord 00 ff ff ff fe\nstderr something\n");
    write("trace", "qel_runtime_init()\n");
    auto run = run_suite({"--expected", expected_.string()});
    EXPECT_EQ(run.how_it_ended(), "exit status 1");
    for (const char *part : {"FAIL minusone", "stdout differs", "> 1 \"-1 \\n\"", "> 1 \"-1\\n\"",
                             "expected exit status 3, got exit status 0",
                             "expected 00 ff ff ff fe (5 bytes), got 00 ff ff ff ff (5 bytes)",
                             "expected it to contain \"something\", got \"\"", "trace differs",
                             "> 2 (no such line)", "0 passed, 1 failed\n"}) {
        EXPECT_NE(run.out.find(part), std::string::npos) << "missing " << part << " in\n" << run.out;
    }
}

TEST_F(Runner, RefusesWhatItCannotRun) {
    const std::vector<std::vector<std::string>> cases = {
        {"--expected", expected_.string(), "nosuch"},
        {"--runtime", expected_.string()},
        {"--timeout", "soon"},
        {"--bogus"},
        {"--expected", (expected_ / "none").string()},
    };
    for (const auto &arguments : cases) {
        auto run = run_suite(arguments);
        EXPECT_EQ(run.how_it_ended(), "exit status 2") << arguments[0];
        EXPECT_TRUE(run.err.starts_with("qelsuite: ")) << run.err;
    }
}

TEST_F(Runner, MalformedExpectationNamesTheFileAndLine) {
    write("outcome", "status 0\nrecrod 00\n");
    auto run = run_suite({"--expected", expected_.string()});
    EXPECT_EQ(run.how_it_ended(), "exit status 2");
    EXPECT_NE(run.err.find("outcome:2: unknown key 'recrod'"), std::string::npos) << run.err;
}

TEST(TextDifference, ShowsAMissingFinalLineFeed) {
    std::string detail = qel::describe_text_difference("a\nb\n", "a\nb");
    EXPECT_NE(detail.find("first difference at byte 3 (line 2)"), std::string::npos) << detail;
    EXPECT_NE(detail.find("> 2 \"b\\n\""), std::string::npos) << detail;
    EXPECT_NE(detail.find("> 2 \"b\""), std::string::npos) << detail;
}

}  // namespace
