// The two levels: what any runtime must do, and what ours does on top of it.  Each case
// is a run as some runtime might leave it, judged against a failing and a returning program.
#include "judge.h"

#include <gtest/gtest.h>

namespace {

using qel::Level;

qel::Expectation failing_program() {
    qel::Expectation expected;
    expected.name = "assertion";
    expected.out = "before\n";
    expected.trace = "qel_runtime_init()\nqel_abort(\"m\") -> exit\n";
    expected.required = {std::nullopt, std::nullopt, {"", std::string(1, '\0')}};
    expected.reference = {71, "failed assertion: m\n", {std::string(1, '\0')}};
    return expected;
}

qel::Expectation returning_program() {
    qel::Expectation expected;
    expected.name = "minusone";
    expected.out = "-1\n";
    expected.trace = "qel_runtime_init()\nqel_runtime_cleanup()\n";
    std::string record("\0\xff\xff\xff\xff", 5);
    expected.required = {0, std::nullopt, {record}};
    expected.reference = {0, "", {record}};
    return expected;
}

qel::Run exited(int status, std::string out, std::string err, std::optional<std::string> record) {
    qel::Run run;
    run.made = true;
    run.process.exited = true;
    run.process.exit_status = status;
    run.process.out = std::move(out);
    run.process.err = std::move(err);
    run.record = std::move(record);
    return run;
}

qel::ProgramRuns runs_of(const qel::Run &first, const std::string &trace) {
    qel::ProgramRuns runs{first, first, first, ""};
    runs.without_file.record.reset();
    runs.traced.trace = trace;
    return runs;
}

struct Case {
    const char *what;
    qel::ProgramRuns runs;
    bool conforms;       // meets the required level
    std::string briefs;  // of the reference differences, as the program's line shows them
    std::string kinds;   // every difference
};

std::string briefs_of(const std::vector<qel::Difference> &found) { return qel::reference_briefs(found); }

void expect_judged(const qel::Expectation &expected, const std::vector<Case> &cases) {
    for (const auto &c : cases) {
        auto found = qel::judge(expected, c.runs);
        qel::ProgramResult result;
        result.differences = found;
        EXPECT_EQ(result.meets(Level::required), c.conforms) << c.what << ": " << qel::kinds_of(found);
        EXPECT_EQ(briefs_of(found), c.briefs) << c.what;
        EXPECT_EQ(qel::kinds_of(found), c.kinds) << c.what;
    }
}

const std::string ours_trace = "qel_runtime_init()\nqel_abort(\"m\") -> exit\n";
const std::string status_byte(1, '\0');

TEST(Judge, FailingProgramAtBothLevels) {
    qel::Run killed = exited(0, "before\n", "", status_byte);
    killed.process.exited = false;
    killed.process.exit_status = -1;
    killed.process.signal = 11;
    qel::Run hung = exited(0, "before\n", "", status_byte);
    hung.process.exited = false;
    hung.process.timed_out = true;
    hung.process.timeout = std::chrono::seconds(10);
    expect_judged(
        failing_program(),
        {
            {"ours", runs_of(exited(71, "before\n", "failed assertion: m\n", status_byte), ours_trace), true,
             "", ""},
            {"other status, message and file", runs_of(exited(3, "before\n", "qelrt: m\n", ""), ours_trace),
             true, "exit status 3 (ours 71), message, result file empty (ours 00)",
             "exit status, stderr, result record"},
            {"message on stdout, run ended by _exit",
             runs_of(exited(4, "before\nm\n", "", status_byte), "qel_runtime_init()\nqel_abort(\"m\")"), true,
             "exit status 4 (ours 71), stdout, message, trace ending", "exit status, stdout, stderr, trace"},
            {"crash in the call",
             runs_of(killed, "qel_runtime_init()\nqel_abort(\"m\") -> signal 11 (Segmentation fault)\n"),
             true, "killed by signal 11 (Segmentation fault) (ours 71), message, trace ending",
             "exit status, stderr, trace"},
            {"a qel_error that returns",
             runs_of(exited(1, "before\n", "m\n", status_byte), "qel_runtime_init()\nqel_abort(\"m\")\n"),
             true, "exit status 1 (ours 71), message, trace ending", "exit status, stderr, trace"},
            {"a success", runs_of(exited(0, "before\n", "", status_byte), ours_trace), false, "message",
             "exit status, stderr"},
            {"a result line after the output", runs_of(exited(3, "before\n7\n", "", status_byte), ours_trace),
             false, "exit status 3 (ours 71), message", "exit status, stdout, stderr"},
            {"output lost", runs_of(exited(71, "", "failed assertion: m\n", status_byte), ours_trace), false,
             "", "stdout"},
            {"a complete record",
             runs_of(exited(71, "before\n", "failed assertion: m\n", std::string("\0\1\0\0\0", 5)),
                     ours_trace),
             false, "", "result record"},
            {"the stale pre-fill",
             runs_of(exited(71, "before\n", "failed assertion: m\n", qel::stale_record), ours_trace), false,
             "", "result record"},
            {"the ending call missing",
             runs_of(exited(71, "before\n", "failed assertion: m\n", status_byte), "qel_runtime_init()\n"),
             false, "", "trace"},
            {"a call after the ending one",
             runs_of(exited(71, "before\n", "failed assertion: m\n", status_byte),
                     ours_trace + "print(\"x\")\n"),
             false, "", "trace"},
            {"a hang", runs_of(hung, ours_trace), false, "message", "time, stderr"},
        });
}

TEST(Judge, ReturningProgramAtBothLevels) {
    std::string record("\0\xff\xff\xff\xff", 5);
    const std::string trace = "qel_runtime_init()\nqel_runtime_cleanup()\n";
    qel::Run crashed = exited(0, "-1\n", "", record);
    crashed.process.exited = false;
    crashed.process.signal = 6;
    expect_judged(
        returning_program(),
        {
            {"ours", runs_of(exited(0, "-1\n", "", record), trace), true, "", ""},
            {"a note on stderr", runs_of(exited(0, "-1\n", "note\n", record), trace), true, "message",
             "stderr"},
            {"another status", runs_of(exited(3, "-1\n", "", record), trace), false, "", "exit status"},
            {"a crash", runs_of(crashed, trace), false, "", "exit status"},
            {"no file", runs_of(exited(0, "-1\n", "", std::nullopt), trace), false, "", "result record"},
            {"the trace's ending",
             runs_of(exited(0, "-1\n", "", record), "qel_runtime_init()\nqel_runtime_cleanup()"), false, "",
             "trace"},
        });
}

TEST(Judge, LaterRunsAreJudgedOnWhatTheyAddAlone) {
    std::string record("\0\xff\xff\xff\xff", 5);
    qel::ProgramRuns runs =
        runs_of(exited(3, "-1\n", "", record), "qel_runtime_init()\nqel_runtime_cleanup()\n");
    runs.without_file.process.out = "-1\n-1\n";
    runs.without_file.stray_files = {"result"};
    auto found = qel::judge(returning_program(), runs);
    EXPECT_EQ(qel::kinds_of(found),
              "exit status, stdout without QEL_RESULT_FILE, file made without QEL_RESULT_FILE");
    EXPECT_EQ(found.size(), 3u) << "the same exit status of the later runs is told once";
}

TEST(Judge, NamesTheStalePreFillOfTheResultFile) {
    qel::ProgramRuns runs =
        runs_of(exited(0, "-1\n", "", qel::stale_record), "qel_runtime_init()\nqel_runtime_cleanup()\n");
    auto found = qel::judge(returning_program(), runs);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].detail,
              "    expected 00 ff ff ff ff (5 bytes), got the stale bytes written before the run (the "
              "file was not emptied)\n");
}

TEST(TraceEnding, EveryWayARunCanEndInItsLastCall) {
    for (const char *trace : {"a()\nb(1) -> exit\n", "a()\nb(1) -> signal 11 (Segmentation fault)\n",
                              "a()\nb(1)", "a()\nb(1)\n"}) {
        EXPECT_EQ(qel::without_ending(trace), "a()\nb(1)") << trace;
    }
    EXPECT_EQ(qel::without_ending("a()\nb(1) = 2\n"), "a()\nb(1) = 2");
    EXPECT_EQ(qel::without_ending("a() -> exit\nb(1)\n"), "a() -> exit\nb(1)");
}

}  // namespace
