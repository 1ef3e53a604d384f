// The runner's JSON report, read back by a JSON parser, however the run ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "json_summary.h"
#include "json_text.h"
#include "json_value.h"
#include "runner_fixture.h"
#include "xml_text.h"

namespace fs = std::filesystem;

namespace {

// --failed-from takes the cases that failed in an earlier report of the same tool, and
// says so when the report is another's or holds no failure.
TEST_F(Runner, RunsAgainOnlyTheCasesThatFailedInAnEarlierReport) {
    break_minusone();
    fs::path json = output_.path() / "report.json";
    ASSERT_EQ(run({"--json", json.string()}).how_it_ended(), "exit status 1");
    auto again = run({"--failed-from", json.string()});
    EXPECT_EQ(again.how_it_ended(), "exit status 1");
    expect_contains(again.out, {"FAIL minusone", "0 passed, 1 failed\n"});
    EXPECT_EQ(again.out.find("sumassert"), std::string::npos) << again.out;

    fs::path passed = output_.path() / "passed.json";
    ASSERT_EQ(run({"--json", passed.string(), "sumassert"}).how_it_ended(), "exit status 0");
    auto none = run({"--failed-from", passed.string()});
    EXPECT_EQ(none.how_it_ended(), "exit status 2");
    EXPECT_EQ(none.err,
              "qelsuite: --failed-from: " + passed.string() +
                  " holds no case that failed: there is nothing to run again; try 'qelsuite --help'\n");
    EXPECT_EQ(run({"--failed-from", passed.string(), "--allow-empty"}).how_it_ended(), "exit status 0");

    std::string probe_report = qel::read_file(json);
    probe_report.replace(probe_report.find("\"qelsuite\""), 10, "\"qelprobe\"");
    qel::write_file(passed, probe_report);
    EXPECT_EQ(run({"--failed-from", passed.string()}).err,
              "qelsuite: --failed-from: " + passed.string() +
                  " is a report of qelprobe, not of qelsuite; try 'qelsuite --help'\n");
}

// Each run's report read back whole; a report that cannot be written stops the run
// before any program runs, and one that stops leaves a report that says why.
TEST_F(Runner, WritesTheResultsAsJsonThatAParserReadsBack) {
    fs::path json = output_.path() / "report.json";
    const struct {
        const char *name;
        bool broken;  // minusone's expectation changed so that it fails
        std::vector<std::string> arguments;
        const char *ended;
        std::string summary;  // empty: no report at all
    } cases[] = {
        {"passing",
         false,
         {"--json", json.string()},
         "exit status 0",
         "minusone PASS ok reference -\nsumassert PASS ok reference -\ntotals 2 0 0 0 0\n"
         "level reference runtime\nerror -\n"},
        {"failing",
         true,
         {"--json=" + json.string()},
         "exit status 1",
         "minusone FAIL fails reference stdout@with-file/required\nsumassert PASS ok reference -\n"
         "totals 1 1 0 0 0\nlevel reference runtime\nerror -\n"},
        {"stopped at the first failure",
         true,
         {"--json", json.string(), "-x"},
         "exit status 1",
         "minusone FAIL fails reference stdout@with-file/required\ntotals 0 1 0 0 1\n"
         "level reference runtime\nerror -\n"},
        {"stopped by a usage error",
         false,
         {"--json", json.string(), "minusnoe"},
         "exit status 2",
         "totals 0 0 0 0 0\nlevel  no runtime\nerror no program matches 'minusnoe'; did you mean "
         "minusone?\n"},
        {"unwritable",
         false,
         {"--json", (output_.path() / "none/report.json").string()},
         "exit status 2",
         ""},
    };
    for (const auto &c : cases) {
        fs::remove(json);
        if (c.broken) break_minusone();
        auto result = run(c.arguments);
        EXPECT_EQ(result.how_it_ended(), c.ended) << c.name << "\n" << result.err;
        if (c.summary.empty()) {
            EXPECT_EQ(result.out, "") << c.name << ": nothing ran";
            EXPECT_EQ(result.err, "qelsuite: --json: cannot write " +
                                      (output_.path() / "none/report.json").string() +
                                      ": No such file or directory\n");
        } else {
            EXPECT_EQ(json_summary(json), c.summary) << c.name;
        }
        if (c.broken)
            fs::copy_file(fs::path(QEL_EXPECTED_DIR) / "minusone/stdout", expected_ / "minusone/stdout",
                          fs::copy_options::overwrite_existing);
    }
    EXPECT_FALSE(fs::exists(output_.path() / "none")) << "nothing made for the unwritable report";
}

// What a finding holds reaches the report byte for byte: the stdout expected and seen.
TEST_F(Runner, AJsonFindingHoldsWhatWasExpectedAndSeen) {
    break_minusone();
    fs::path json = output_.path() / "report.json";
    ASSERT_EQ(run({"--json", json.string(), "minusone"}).how_it_ended(), "exit status 1");
    std::string text = qel::read_file(json);
    expect_contains(text, {"\"detail\": \"", "expected:\\n    > 1 \\\"-2\\\\n\\\"\\n",
                           "actual:\\n    > 1 \\\"-1\\\\n\\\"\\n", "\"compared\": \"bytes\"",
                           "\"expected\": \"-2\\n\", \"actual\": \"-1\\n\", \"first_difference\": 1"});
}

// A failure's reproduce command, as the table prints it, is a member of the case in JSON
// and a line of the failure's body in JUnit.
TEST_F(Runner, AFailureSaysHowToReproduceItInEveryReport) {
    break_minusone();
    fs::path json = output_.path() / "report.json", junit = output_.path() / "junit.xml";
    auto result = run({"--json", json.string(), "--junit", junit.string(), "minusone"});
    ASSERT_EQ(result.how_it_ended(), "exit status 1");
    auto start = result.out.find("  reproduce: ");
    ASSERT_NE(start, std::string::npos) << result.out;
    start += std::string("  reproduce: ").size();
    std::string command = result.out.substr(start, result.out.find('\n', start) - start);
    EXPECT_NE(qel::read_file(json).find("\"reproduce\": " + qel::json_string(command)), std::string::npos)
        << qel::read_file(json);
    std::string xml = qel::read_file(junit);
    std::string failure = xml.substr(0, xml.find("</failure>"));
    EXPECT_NE(failure.find("\nreproduce: " + qel::xml_text(command) + "\n"), std::string::npos) << xml;
    EXPECT_EQ(junit_problems(junit), "");
}

}  // namespace
