// The runner against console libraries broken on purpose: one that prints without
// end, one that hangs, one that leaves a child running, one that crashes in a call.
// Every run ends, the report says how in one line, and nothing is left running.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "file_bytes.h"
#include "json_summary.h"
#include "launch.h"
#include "process.h"
#include "process_stat.h"
#include "temporary_directory.h"

namespace fs = std::filesystem;

namespace {

fs::path broken(const std::string &variant) {
    return fs::path(QEL_BROKEN_RUNTIMES_DIR) / ("broken-" + variant);
}

class BrokenRuntime : public ::testing::Test {
  protected:
    qel::ProcessResult run_suite(std::vector<std::string> arguments, const std::string &runner = QEL_RUNNER) {
        return launch(runner, std::move(arguments),
                      {.environment = {{"QEL_BROKEN_PID_DIR", pids_.path().string()},
                                       {"TMPDIR", scratch_.path().string()}},
                       .timeout = std::chrono::seconds(60)});
    }
    void expect_nothing_left() {
        for (const auto &entry : fs::directory_iterator(pids_.path()))
            EXPECT_FALSE(is_running(entry.path().filename()))
                << "process " << entry.path().filename() << " still runs";
        EXPECT_TRUE(fs::is_empty(scratch_.path())) << "a temporary directory was left";
    }
    std::size_t pids_recorded() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(pids_.path()), fs::directory_iterator()));
    }

    qel::TemporaryDirectory pids_{"pids"};
    qel::TemporaryDirectory scratch_{"scratch"};
};

struct Case {
    const char *variant;
    std::vector<std::string> arguments;
    std::string status;
    std::vector<std::string> parts;
};

TEST_F(BrokenRuntime, EveryRunEndsAndTheReportSaysHowInOneLine) {
    const std::vector<Case> cases = {
        {"endless-print",
         {"--capture-limit", "64K", "printret"},
         "exit status 1",
         {"FAIL printret  stdout exceeds 64 KiB; differs in result record; later runs skipped\n",
          "--- printret (stdout exceeds 64 KiB, record empty, stdout "
          "\"yolomodeyolomodeyolomodeyolomodeyolomodeyolomode\"...)\n",
          "  stdout exceeds 64 KiB\n    the limit is set with --capture-limit\n  also result record: ",
          "  skipped: the runs without QEL_RESULT_FILE and traced, as the run with QEL_RESULT_FILE stdout "
          "exceeds "
          "64 KiB\n"}},
        // Its forms are learnt from the output: the capture limit alone is the finding, at the default.
        {"endless-print",
         {"intops"},
         "exit status 1",
         {"FAIL intops  stdout exceeds 16 MiB; differs in result record; later runs skipped\n",
          "  stdout exceeds 16 MiB\n    the limit is set with --capture-limit\n  also result record: "}},
        {"hanging-print",
         {"--timeout", "0.3", "printret"},
         "exit status 1",
         {"FAIL printret  timed out after 0.3 s; differs in stdout, result record; later runs skipped\n",
          "  timed out after 0.3 s\n    the limit is set with --timeout\n"}},
        {"forking-print",
         {"printret"},
         "exit status 0",
         {"PASS printret  conforms; reference differs: left a process running\n"}},
        {"forking-print",
         {"--reference", "printret"},
         "exit status 1",
         {"FAIL printret  differs in processes left running\n"}},
        {"escaping-load",
         {"printret"},
         "exit status 0",
         {"PASS printret  conforms; reference differs: left a process running\n"}},
        {"regrouping-load",
         {"--reference", "-j", "3", "printret", "recordprint", "strings"},
         "exit status 1",
         {"FAIL printret     differs in processes left running\n",
          "FAIL recordprint  differs in processes left running\n"}},
        {"crashing-printint",
         {"storeload"},
         "exit status 1",
         {"FAIL storeload  killed by signal 11 (Segmentation fault); differs in stdout, result record; later "
          "runs "
          "skipped\n",
          "  killed by signal 11 (Segmentation fault)\n    expected exit status 0\n"}},
    };
    for (const auto &c : cases) {
        std::vector<std::string> arguments{"--runtime", broken(c.variant).string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        auto result = run_suite(arguments);
        EXPECT_EQ(result.how_it_ended(), c.status) << c.variant << "\n" << result.out << result.err;
        for (const auto &part : c.parts)
            EXPECT_NE(result.out.find(part), std::string::npos) << part << " in\n" << result.out;
        EXPECT_LT(result.out.size(), 4096u) << c.variant << ": the report stays readable";
    }
    EXPECT_GE(pids_recorded(), 3u + 3 + 9) << "the hanging program, the children of the forking runs and "
                                              "what every run of the escaping and regrouping ones started";
    expect_nothing_left();
}

// The runner killed outright, or its report's reader gone: either way the programs it
// started end with it.  The hanging program records itself once it runs.
TEST_F(BrokenRuntime, ProgramsEndWithTheirRunner) {
    const fs::path status_file = scratch_.path() / "status";
    const std::string hanging = broken("hanging-print").string();
    struct Case {
        const char *name;
        std::string script;
        const char *status;  // the runner's, as the shell saw it; empty: killed, no status
    };
    const Case cases[] = {
        {"killed", "exec \"$0\" \"$@\" >/dev/null", ""},
        {"its reader gone", "{ \"$0\" \"$@\"; echo $? >\"$QEL_STATUS_FILE\"; } | head -n 1 >/dev/null",
         "2\n"},
    };
    for (const auto &c : cases) {
        fs::remove(status_file);
        for (const auto &entry : fs::directory_iterator(pids_.path())) fs::remove(entry.path());
        qel::ProcessResult result;
        std::thread suite([&] {
            // printret comes first in the suite's order: it is admitted and started first,
            // and nothing is reported after the runtime line until its time limit ends it;
            // then its line meets the closed pipe.
            result = launch("/bin/sh",
                            {"-c", c.script, QEL_RUNNER, "--runtime", hanging, "-j", "2", "--timeout", "2",
                             "printret", "sumassert"},
                            {.environment = {{"QEL_BROKEN_PID_DIR", pids_.path().string()},
                                             {"QEL_STATUS_FILE", status_file.string()},
                                             {"TMPDIR", scratch_.path().string()}},
                             .timeout = std::chrono::seconds(60)});
        });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pids_recorded() < 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::string pid =
            pids_recorded() > 0 ? fs::directory_iterator(pids_.path())->path().filename().string() : "";
        EXPECT_NE(pid, "") << c.name << ": printret was to be hanging";
        if (std::string(c.status).empty() && !pid.empty()) {
            auto hanging_stat = process_stat(pid);
            EXPECT_TRUE(hanging_stat) << c.name;
            if (hanging_stat) kill(hanging_stat->parent, SIGKILL);
        }
        suite.join();
        for (int i = 0; i < 1000 && is_running(pid); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(is_running(pid)) << c.name << ": the hanging program still runs";
        if (!std::string(c.status).empty()) {
            EXPECT_EQ(qel::read_file(status_file), c.status) << c.name;
            fs::remove(status_file);
            EXPECT_TRUE(fs::is_empty(scratch_.path())) << c.name << ": a temporary directory was left";
        }
        for (const auto &entry : fs::directory_iterator(scratch_.path())) fs::remove_all(entry.path());
    }
}

// SIGINT in the middle of a run: the hanging program is ended, the temporary directories
// removed, and what was finished is reported.  With one job, printret, the last program,
// starts only once every run of minusone is done and every program is admitted, so when
// the hanging program has recorded itself, minusone is finished and printret hangs in its
// first run: then the runner, its parent, is interrupted.  (With more jobs a first run
// goes before another program's later runs, so minusone could still be waiting.)
TEST_F(BrokenRuntime, AnInterruptedRunLeavesNothingBehind) {
    qel::TemporaryDirectory reports{"reports"};
    fs::path junit = reports.path() / "junit.xml";
    fs::path json = reports.path() / "report.json";
    qel::ProcessResult result;
    std::thread suite([&] {
        result = run_suite({"--runtime", broken("hanging-print").string(), "-j", "1", "--junit",
                            junit.string(), "--json", json.string(), "minusone", "printret"});
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pids_recorded() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(pids_recorded(), 1u) << "printret was to be hanging";
    auto hanging = process_stat(fs::directory_iterator(pids_.path())->path().filename());
    ASSERT_TRUE(hanging) << "the hanging program is gone";
    kill(hanging->parent, SIGINT);
    suite.join();
    EXPECT_EQ(result.how_it_ended(), "exit status 130") << result.out << result.err;
    EXPECT_NE(result.out.find("PASS minusone"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\ninterrupted by Interrupt: 1 of 2 programs checked; 1 passed, 0 failed\n"),
              std::string::npos)
        << result.out;
    std::string xml = qel::read_file(junit);
    // The program not checked is listed as not run, for the signal, in both reports.
    for (const char *part :
         {"tests=\"3\" failures=\"0\" errors=\"1\" skipped=\"1\"", "name=\"minusone\"",
          "name=\"printret\" time=\"0.000\">\n      <skipped message=\"not run: interrupted by "
          "SIGINT\"/>",
          "<error message=\"interrupted by SIGINT\" type=\"run\"/>"})
        EXPECT_NE(xml.find(part), std::string::npos) << part << " in\n" << xml;
    EXPECT_EQ(json_summary(json),
              "minusone PASS ok required -\ntotals 1 0 0 0 1\nlevel required runtime\nerror interrupted by "
              "SIGINT\n");
    std::string report = qel::read_file(json);
    EXPECT_NE(report.find("\"not_run\": [\"printret\"],\n  \"not_run_reason\": \"interrupted by SIGINT\""),
              std::string::npos)
        << report;
    expect_nothing_left();
}

// Signals that keep coming while the runner stops (a double Ctrl-C, `timeout` after its
// grace period) do not cut its shutdown short: its reports are written, nothing is left.
TEST_F(BrokenRuntime, SignalsDuringTheShutdownLeaveTheReportsWritten) {
    qel::TemporaryDirectory reports{"reports"};
    fs::path junit = reports.path() / "junit.xml";
    fs::path json = reports.path() / "report.json";
    qel::ProcessResult result;
    std::thread suite([&] {
        result = run_suite({"--runtime", broken("hanging-print").string(), "-j", "1", "--junit",
                            junit.string(), "--json", json.string(), "printret"});
    });
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pids_recorded() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(pids_recorded(), 1u) << "printret was to be hanging";
    auto hanging = process_stat(fs::directory_iterator(pids_.path())->path().filename());
    ASSERT_TRUE(hanging) << "the hanging program is gone";
    for (int i = 0; i < 200 && kill(hanging->parent, SIGTERM) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    suite.join();
    EXPECT_EQ(result.how_it_ended(), "exit status 143") << result.out << result.err;
    EXPECT_NE(qel::read_file(junit).find("<error message=\"interrupted by SIGTERM\" type=\"run\"/>"),
              std::string::npos);
    EXPECT_NE(json_summary(json).find("error interrupted by SIGTERM\n"), std::string::npos);
    EXPECT_EQ(std::distance(fs::directory_iterator(reports.path()), fs::directory_iterator()), 2)
        << "no part file beside the reports";
    expect_nothing_left();
}

}  // namespace
