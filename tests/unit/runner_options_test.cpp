// Choosing programs, known failures, kept output, parallel runs and the outputs
// checked before anything runs.
#include <gtest/gtest.h>

#include <regex>

#include "runner_fixture.h"

namespace fs = std::filesystem;

namespace {

TEST_F(Runner, KnownFailuresReportAsXfailAndAPassAmongThemAsXpass) {
    break_minusone();
    fs::path list = output_.path() / "known";
    fs::path junit = output_.path() / "junit.xml";
    qel::write_file(list, "# fails until the runtime is mended\nminusone\n\nsumassert  # mended already\n");
    auto result = run({"--expect-fail", list.string(), "--junit", junit.string()});
    EXPECT_EQ(result.how_it_ended(), "exit status 1") << "an unexpected pass fails the run";
    expect_contains(result.out, {"XFAIL minusone   differs in stdout\n",
                                 "XPASS sumassert  passed, though listed as expected to fail; exit status 71",
                                 "\n0 passed, 0 failed, 1 expected to fail, 1 passed unexpectedly\n"});
    std::string xml = qel::read_file(junit);
    expect_contains(xml, {"failures=\"1\" errors=\"0\" skipped=\"1\"", "name=\"minusone\" time=\"",
                          "<skipped message=\"expected to fail: differs in stdout\"/>",
                          "<failure message=\"passed, though listed as expected to fail\" type=\"xpass\"/>"});

    qel::write_file(list, "minusone\n");
    EXPECT_EQ(run({"--expect-fail", list.string()}).how_it_ended(), "exit status 0")
        << "an expected failure does not";

    qel::write_file(list, "minusnoe\n");
    auto unknown = run({"--expect-fail", list.string()});
    EXPECT_EQ(unknown.how_it_ended(), "exit status 2");
    expect_contains(unknown.err, {"known:1: no program matches 'minusnoe'; did you mean minusone?"});
}

TEST_F(Runner, KeepsTheOutputOfEveryRunOfTheFailingPrograms) {
    break_minusone();
    fs::path kept = output_.path() / "kept";
    auto result = run({"--keep-output", kept.string()});
    expect_contains(result.out, {"  kept: " + (kept / "minusone").string() + "/\n"});
    EXPECT_EQ(qel::read_file(kept / "minusone/with-file.stdout"), "-1\n");
    EXPECT_EQ(qel::read_file(kept / "minusone/with-file.result"), std::string("\0\xff\xff\xff\xff", 5));
    EXPECT_EQ(qel::read_file(kept / "minusone/without-file.stdout"), "-1\n");
    EXPECT_EQ(qel::read_file(kept / "minusone/traced.trace"), qel::read_file(expected_ / "minusone/trace"));
    EXPECT_FALSE(fs::exists(kept / "sumassert"))
        << "a program that passed is kept only with --keep-output-all";

    run({"--keep-output", kept.string(), "--keep-output-all"});
    EXPECT_EQ(qel::read_file(kept / "sumassert/with-file.result"), std::string(1, '\0'));
}

TEST_F(Runner, EveryOutputIsCheckedBeforeAnyProgramRuns) {
    qel::write_file(output_.path() / "file", "");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--junit", "/nonexistent/x.xml"},
         "qelsuite: --junit: cannot write /nonexistent/x.xml: No such file or directory\n"},
        {{"--keep-output", (output_.path() / "file/kept").string()},
         "qelsuite: --keep-output: cannot make " + (output_.path() / "file/kept").string() +
             ": Not a directory\n"},
    };
    for (const auto &[arguments, message] : cases) {
        auto result = run(arguments);
        EXPECT_EQ(result.how_it_ended(), "exit status 2");
        EXPECT_EQ(result.err, message);
        EXPECT_EQ(result.out, "") << "nothing ran";
    }
}

TEST_F(Runner, ChoosesProgramsByPattern) {
    const std::vector<std::pair<std::string, std::string>> cases = {{"m*", "minusone"},
                                                                    {"s?massert", "sumassert"},
                                                                    {"[ms]*", "minusone sumassert"},
                                                                    {"*", "minusone sumassert"}};
    for (const auto &[pattern, names] : cases) {
        auto listed = run({"--list", pattern});
        std::string seen;
        std::istringstream lines(listed.out);
        for (std::string line; std::getline(lines, line);)
            seen += (seen.empty() ? "" : " ") + line.substr(0, line.find(' '));
        EXPECT_EQ(seen, names) << pattern;
    }
    expect_contains(run({"--list"}).out, {"minusone   libqelrt.so.1\n", "sumassert  libqelrt.so.1\n"});
}

TEST_F(Runner, StopsAtTheFirstFailureWithFailFast) {
    break_minusone();
    auto result = run({"-x", "-j", "1"});
    EXPECT_EQ(result.how_it_ended(), "exit status 1");
    EXPECT_EQ(result.out.find("sumassert"), std::string::npos) << result.out;
    expect_contains(result.out,
                    {"FAIL minusone", "\nstopped at the first failure (--fail-fast): 1 not run\n"});
}

TEST_F(Runner, ShowsEachProgramsTimeWhenVerbose) {
    auto result = run({"-v"});
    EXPECT_TRUE(std::regex_search(result.out, std::regex("PASS minusone .* \\([0-9]+\\.[0-9]{2} s\\)\n")))
        << result.out;
}

// The whole suite, with a failure among the programs, one at a time and four at a time.
TEST(ParallelRuns, GiveTheSameReportAndJunitAsOneAtATime) {
    qel::TemporaryDirectory output{"parallel"};
    auto run_with = [&](const char *jobs) {
        fs::path junit = output.path() / (std::string("junit-") + jobs);
        auto result = run_runner({"--runtime", QEL_INDEPENDENT_VARIANTS_DIR "/independent-printint-unsigned",
                                  "-j", jobs, "--junit", junit.string()});
        std::string xml =
            std::regex_replace(qel::read_file(junit), std::regex("time=\"[0-9.]*\""), "time=\"\"");
        return std::make_pair(result, xml);
    };
    auto [one, one_xml] = run_with("1");
    auto [four, four_xml] = run_with("4");
    EXPECT_EQ(one.how_it_ended(), "exit status 1");
    EXPECT_NE(one.out.find("24 passed, 1 failed"), std::string::npos) << one.out;
    EXPECT_EQ(four.out, one.out);
    EXPECT_EQ(four_xml, one_xml);
    EXPECT_EQ(one.out.find('\r'), std::string::npos) << "no progress on a pipe";
}

}  // namespace
