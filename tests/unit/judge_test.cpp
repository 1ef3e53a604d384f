// The two levels: what any runtime must do, and what ours does on top of it.  Each case
// is a run as some runtime might leave it, judged against a failing and a returning program.
#include "judge.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "finding_text.h"
#include "interruption.h"
#include "runner_fixture.h"
#include "summary_text.h"
#include "table.h"
#include "text_difference.h"

namespace {

using qel::Aspect;
using qel::Level;

// The expectation for a run that ends inside qel_abort. Its required level leaves much open and
// its reference level pins it down, so one run can meet the first and still differ from the
// second.
qel::Expectation failing_program() {
    qel::Expectation expected;
    expected.name = "assertion";
    expected.out = "before\n";
    expected.trace = "qel_runtime_init()\nqel_abort(\"m\") -> exit\n";
    // No value for the status or the stderr text leaves them to the runtime, though a status of 0
    // is still refused, as the case "a success" shows. The result file may be empty or hold one
    // zero byte; the reference below admits the zero byte alone.
    expected.required = {std::nullopt, std::nullopt, {"", std::string(1, '\0')}};
    expected.reference = {71, "failed assertion: m\n", {std::string(1, '\0')}};
    return expected;
}

// The expectation for a program that returns -1. Unlike the failing one, it fixes the exit status
// at the required level too, so there a wrong status is no mere difference from the reference.
qel::Expectation returning_program() {
    qel::Expectation expected;
    expected.name = "minusone";
    expected.out = "-1\n";
    expected.trace = "qel_runtime_init()\nqel_runtime_cleanup()\n";
    // A zero byte, then -1 as four bytes of ff. The length 5 must be given, because the literal
    // begins with a zero byte and would otherwise end there.
    std::string record("\0\xff\xff\xff\xff", 5);
    expected.required = {0, std::nullopt, {record}};
    expected.reference = {0, "", {record}};
    return expected;
}

// Builds a run that ended by itself. A record of nullopt means that there was no result file,
// which differs from an empty string, a file with nothing in it. Tests that need a signal or a
// timeout replace the ending afterwards.
qel::Run exited(int status, std::string out, std::string err, std::optional<std::string> record) {
    qel::Run run;
    run.made = true;
    run.process.ending = qel::RunEnd::exited_with(status);
    run.process.out = std::move(out);
    run.process.err = std::move(err);
    run.record = std::move(record);
    return run;
}

// Makes the later runs copies of the first, so that whatever is odd in the first is repeated and
// adds nothing new. The run without a file loses its record, and only the traced one gets a trace.
// A test that wants a later run to differ changes it after this call.
qel::ProgramRuns runs_of(const qel::Run &first, const std::string &trace) {
    qel::ProgramRuns runs{first, first, first, std::nullopt};
    runs.without_file.record.reset();
    runs.traced.trace = trace;
    return runs;
}

// One row of a table for expect_judged. A row may conform and still have briefs: these tell how
// the run differs from the reference, while conforms asks about the required level only.
struct Case {
    const char *what;
    qel::ProgramRuns runs;
    bool conforms;       // meets the required level
    std::string briefs;  // of the reference differences, as the program's line shows them
    std::string kinds;   // every difference
};

std::string briefs_of(const std::vector<qel::Difference> &found) { return qel::reference_briefs(found); }

// Judges each row once and checks the three views of the same findings. The level is a question to
// a ProgramResult, so the findings are put into a bare one first. The checks do not stop the loop,
// so one wrong row does not hide the next.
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

// The same trace as failing_program() expects, so rows that use it differ in something else.
const std::string ours_trace = "qel_runtime_init()\nqel_abort(\"m\") -> exit\n";
const std::string status_byte(1, '\0');

// The end of the trace decides much here. After the last call, "-> exit", a signal or nothing at
// all passes the required level, since the run ended inside qel_abort. A bare line end after the
// call means that it returned, and that fails. Extra stdout passes when it is the message, "m\n",
// but not when it is a result line, "7\n".
TEST(Judge, FailingProgramAtBothLevels) {
    // The status 0 given here is a placeholder: the ending is replaced on the next line, as it is
    // for the hung run.
    qel::Run killed = exited(0, "before\n", "", status_byte);
    killed.process.ending = qel::RunEnd::killed_by(11);
    // A timeout breaks the required level, so it shows among the kinds as "time" but not in the
    // briefs, which hold only the missing message.
    qel::Run hung = exited(0, "before\n", "", status_byte);
    hung.process.ending = qel::RunEnd::timed_out_after(std::chrono::seconds(10));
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
            {"a qel_abort that returns, the program ending the run itself",
             runs_of(exited(1, "before\n", "m\n", status_byte), "qel_runtime_init()\nqel_abort(\"m\")\n"),
             false, "exit status 1 (ours 71), message", "trace, exit status, stderr"},
            {"a success", runs_of(exited(0, "before\n", "", status_byte), ours_trace), false, "message",
             "exit status, stderr"},
            {"a result line after the output", runs_of(exited(3, "before\n7\n", "", status_byte), ours_trace),
             false, "exit status 3 (ours 71), message", "stdout, exit status, stderr"},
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

// Only stderr is left open here: a note on it is a reference difference, and every other row but
// the first fails the required level with no briefs. The last row lacks just the final line end of
// the trace, which a failing program's last call may lack but a returning one's may not.
TEST(Judge, ReturningProgramAtBothLevels) {
    std::string record("\0\xff\xff\xff\xff", 5);
    const std::string trace = "qel_runtime_init()\nqel_runtime_cleanup()\n";
    // Output and record are complete, so the signal is the only thing wrong with this run.
    qel::Run crashed = exited(0, "-1\n", "", record);
    crashed.process.ending = qel::RunEnd::killed_by(6);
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

// All three runs exit with 3, but the status is reported for the first alone. The run without a
// file adds two faults of its own, a second output line and a stray file, and each gets a finding
// that names that run.
TEST(Judge, LaterRunsAreJudgedOnWhatTheyAddAlone) {
    std::string record("\0\xff\xff\xff\xff", 5);
    qel::ProgramRuns runs =
        runs_of(exited(3, "-1\n", "", record), "qel_runtime_init()\nqel_runtime_cleanup()\n");
    // Set after runs_of has made the copies, so that the first and the traced run keep the right
    // output.
    runs.without_file.process.out = "-1\n-1\n";
    runs.without_file.stray_files = {"result"};
    auto found = qel::judge(returning_program(), runs);
    EXPECT_EQ(qel::kinds_of(found),
              "exit status, stdout without QEL_RESULT_FILE, file made without QEL_RESULT_FILE");
    EXPECT_EQ(found.size(), 3u) << "the same exit status of the later runs is told once";
}

// A later run that ends otherwise than the first brings the start of its stderr, up to
// 200 bytes, and says whether there was more.
TEST(Judge, ALaterRunThatEndsOtherwiseKeepsUpTo200BytesOfItsStderr) {
    std::string record("\0\xff\xff\xff\xff", 5);
    // One below the limit, the limit itself and one above it.
    for (std::size_t size : {199, 200, 201}) {
        SCOPED_TRACE(size);
        qel::ProgramRuns runs =
            runs_of(exited(0, "-1\n", "", record), "qel_runtime_init()\nqel_runtime_cleanup()\n");
        runs.without_file.process.ending = qel::RunEnd::exited_with(3);
        // The last byte differs from the rest, so a cut in the wrong place shows: at size 201 the
        // "f" is byte 201 and must be gone, at 200 it must still be there.
        runs.without_file.process.err = std::string(size - 1, 'e') + "f";
        auto found = qel::judge(returning_program(), runs);
        // Looks for the finding by its run, so the test does not depend on where it stands in the
        // list.
        auto later = std::find_if(found.begin(), found.end(), [](const qel::Difference &each) {
            return each.run == qel::RunName::without_file;
        });
        ASSERT_NE(later, found.end()) << qel::kinds_of(found);
        EXPECT_EQ(later->later_stderr, runs.without_file.process.err.substr(0, 200));
        // Exactly 200 bytes are kept whole and do not count as cut.
        EXPECT_EQ(later->later_stderr_cut, size > 200);
    }
}

// The runs without a result file and traced must end as the first one did and print the
// same bytes; each way one can differ alone is found.
TEST(Judge, LaterRunsMustRepeatTheFirstExactly) {
    // A failing run that a signal ended, with the right stdout and record. Each case starts from
    // three such runs and alters one of the later ones.
    auto killed_by = [](int signal) {
        qel::Run run = exited(0, "before\n", "", status_byte);
        run.process.ending = qel::RunEnd::killed_by(signal);
        return run;
    };
    const std::string crashed = "qel_runtime_init()\nqel_abort(\"m\") -> signal 6 (Aborted)\n";
    const struct {
        const char *what;
        qel::ProgramRuns runs;
        std::string kind;
        bool conforms;  // how a failing run ends is the runtime's choice, run by run
    } cases[] = {
        {"stdout of the same length",
         [&] {
             // As long as "before\n", so a comparison of sizes alone would miss it.
             auto runs = runs_of(killed_by(6), crashed);
             runs.without_file.process.out = "BEFORE\n";
             return runs;
         }(),
         "stdout without QEL_RESULT_FILE", false},
        {"another signal when traced",
         [&] {
             auto runs = runs_of(killed_by(6), crashed);
             // Only the traced run changes. The first run's signal 6 is already allowed at the
             // required level, and so is a different one here.
             runs.traced.process.ending = qel::RunEnd::killed_by(11);
             return runs;
         }(),
         "exit status when traced", true},
        {"another signal without the file",
         [&] {
             auto runs = runs_of(killed_by(6), crashed);
             runs.without_file.process.ending = qel::RunEnd::killed_by(4);
             return runs;
         }(),
         "exit status without QEL_RESULT_FILE", true},
    };
    for (const auto &c : cases) {
        auto found = qel::judge(failing_program(), c.runs);
        // Searched for rather than compared whole, because the first run has findings of its own:
        // signal 6 where the reference has status 71, and no message on stderr.
        EXPECT_EQ(qel::kinds_of(found).find(c.kind) != std::string::npos, true)
            << c.what << ": " << qel::kinds_of(found);
        qel::ProgramResult result;
        result.differences = found;
        EXPECT_EQ(result.meets(Level::required), c.conforms) << c.what;
        // Holds for every case, as the first run alone already differs from the reference.
        EXPECT_FALSE(result.meets(Level::reference)) << c.what;
    }
}

// The file still holding what was written before the run is a special case of a wrong record: the
// text says so in words and does not list the bytes.
TEST(Judge, NamesTheStalePreFillOfTheResultFile) {
    qel::ProgramRuns runs =
        runs_of(exited(0, "-1\n", "", qel::stale_record), "qel_runtime_init()\nqel_runtime_cleanup()\n");
    auto found = qel::judge(returning_program(), runs);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(qel::detail_text(found[0]),
              "    expected 00 ff ff ff ff (5 bytes), got the stale bytes written before the run (the "
              "file was not emptied)\n");
}

// A finding holds what was expected and what was seen as they are, for the writers to word:
// texts as bytes, an exit status against how the run ended, records as their bytes.
TEST(Judge, AFindingHoldsTheExpectedAndActualAsFacts) {
    const std::string record("\0\xff\xff\xff\xff", 5);
    const std::string trace = "qel_runtime_init()\nqel_runtime_cleanup()\n";
    // The offset counts from zero and is the length of the common start: "-1\n" and "-2\n" part at
    // byte 1. When one text is the start of the other it is the shorter length, so the trace cut
    // after its first line differs at 19, the size of "qel_runtime_init()\n".
    const struct {
        const char *what;
        qel::ProgramRuns runs;
        Aspect aspect;
        std::string expected, actual;
        std::size_t first_difference;
    } texts[] = {
        {"stdout", runs_of(exited(0, "-2\n", "", record), trace), Aspect::standard_output, "-1\n", "-2\n", 1},
        {"stderr", runs_of(exited(0, "-1\n", "oops", record), trace), Aspect::standard_error, "", "oops", 0},
        {"trace", runs_of(exited(0, "-1\n", "", record), "qel_runtime_init()\n"), Aspect::trace, trace,
         "qel_runtime_init()\n", 19},
    };
    for (const auto &c : texts) {
        auto found = qel::judge(returning_program(), c.runs);
        ASSERT_FALSE(found.empty()) << c.what;
        // Each case spoils one thing only, so the first finding is the one meant.
        const qel::Difference &first = found.front();
        EXPECT_EQ(first.aspect, c.aspect) << c.what;
        EXPECT_EQ(first.compared, qel::Compared::bytes) << c.what;
        EXPECT_EQ(first.expected, c.expected) << c.what;
        EXPECT_EQ(first.actual, c.actual) << c.what;
        EXPECT_EQ(first.first_difference, c.first_difference) << c.what;
    }

    qel::Run crashed = exited(0, "-1\n", "", record);
    crashed.process.ending = qel::RunEnd::killed_by(6);
    // The status expected is a number, but what was seen is a whole ending, as a crash has no exit
    // status. A run that a signal killed also counts as stopped; one that exited with 3 does not.
    const struct {
        const char *what;
        qel::ProgramRuns runs;
        std::optional<int> expected;
        qel::RunEnd ended;
        bool stopped;
    } statuses[] = {
        {"another status", runs_of(exited(3, "-1\n", "", record), trace), 0, qel::RunEnd::exited_with(3),
         false},
        {"a crash", runs_of(crashed, trace), 0, qel::RunEnd::killed_by(6), true},
    };
    for (const auto &c : statuses) {
        auto found = qel::judge(returning_program(), c.runs);
        ASSERT_FALSE(found.empty()) << c.what;
        EXPECT_EQ(found[0].aspect, Aspect::exit_status) << c.what;
        EXPECT_EQ(found[0].compared, qel::Compared::status) << c.what;
        EXPECT_EQ(found[0].expected_status, c.expected) << c.what;
        EXPECT_EQ(found[0].ended, c.ended) << c.what;
        EXPECT_EQ(found[0].stopped, c.stopped) << c.what;
    }

    // One zero byte is a good record for a failing program but not for one that returns.
    auto found = qel::judge(returning_program(), runs_of(exited(0, "-1\n", "", std::string(1, '\0')), trace));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].compared, qel::Compared::records);
    // A list, because an expectation may admit several records, as failing_program() does with the
    // empty file and the zero byte.
    EXPECT_EQ(found[0].expected_records, std::vector<std::string>{record});
    EXPECT_EQ(found[0].actual_record, std::string(1, '\0'));
}

// A long output is held once, by the run: a finding keeps the lines its report shows
// around the first difference, and says how long the whole text was.
TEST(Judge, AFindingKeepsOnlyTheBytesItsReportShows) {
    const std::string record("\0\xff\xff\xff\xff", 5);
    const std::string trace = "qel_runtime_init()\nqel_runtime_cleanup()\n";
    // Repeated until it holds at least 1 MiB: 61681 lines of 17 bytes, 1048577 in all.
    std::string lines;
    while (lines.size() < (std::size_t{1} << 20)) lines += "a line of output\n";
    // In the first case the differing line and the two after it are kept. In the second there is
    // no line end to stop at, so a byte limit applies: the texts agree on "-1" and part at byte 2,
    // and what is kept is those 2 bytes and shown_bytes_past_difference more. The report then
    // prints the first 80 bytes of that line.
    const struct {
        const char *what;
        std::string out;
        std::string kept;
        std::string shown;
    } cases[] = {
        {"many lines after the difference", "-2\n" + lines, "-2\na line of output\na line of output\n",
         "    first difference at byte 1 (line 1); 3 bytes expected, " + std::to_string(lines.size() + 3) +
             " bytes seen\n"},
        {"one long line", "-" + std::string(std::size_t{1} << 20, '1'),
         "-" + std::string(qel::shown_bytes_past_difference + 1, '1'),
         "    > 1 \"-" + std::string(79, '1') + "\"... (more than " +
             std::to_string(qel::shown_bytes_past_difference + 2) + " bytes)\n"},
    };
    for (const auto &c : cases) {
        auto found = qel::judge(returning_program(), runs_of(exited(0, c.out, "", record), trace));
        ASSERT_FALSE(found.empty()) << c.what;
        EXPECT_EQ(found[0].actual, c.kept) << c.what;
        // The size is that of the whole output, so the report can give it although most of the
        // bytes were dropped.
        EXPECT_EQ(found[0].actual_size, c.out.size()) << c.what;
        expect_contains(qel::detail_text(found[0]), {c.shown});
    }
}

// A program that prints ints and lines: its output leaves printint's and println's forms open.
qel::Expectation printing_program() {
    qel::Expectation expected = returning_program();
    // The traced calls account for "-5  12\nx \n7". The "0\n" that remains is the result line,
    // which no call in the trace prints, so it must come out as it is whatever form printint has.
    expected.out = "-5  12\nx \n70\n";
    expected.trace =
        "qel_runtime_init()\nprintint(-5)\nprint(\"  \")\nprintint(12)\nprintln(\"\")\nprintln(\"x \")\n"
        "printint(7)\nqel_runtime_cleanup()\n";
    return expected;
}

// The trace says which ints and lines were printed, and stdout shows how. A form passes if one and
// the same form explains the whole output: "<-5>" followed by "<12>" does, "<-5>" followed by "12"
// does not. Digits or line ends around an int are refused even when they are the same each time.
TEST(Judge, LearnsTheFormsOfPrintintAndPrintlnAndHoldsTheRunToThem) {
    const std::string record("\0\xff\xff\xff\xff", 5);
    // Briefs describe a learned form by how it would write -1, although the program prints -5, 12
    // and 7. Where non-negative ints differ in form, 1 is given as a second sample.
    const std::string int_form = "printint writes -1 as \"<-1>\" (ours \"-1\")";
    const std::string line_form = "println ends lines with \"\\r\\n\" (ours \"\\n\")";
    const struct {
        const char *what;
        std::string out;
        bool conforms;
        std::string briefs;
    } cases[] = {
        {"ours", "-5  12\nx \n70\n", true, ""},
        {"text around every int, CR LF for every line", "<-5>  <12>\r\nx \r\n<7>0\n", true,
         int_form + ", " + line_form},
        {"a blank after every int, beside blanks printed", "-5   12 \nx \n7 0\n", true,
         "printint writes -1 as \"-1 \" (ours \"-1\")"},
        {"a line end of two line feeds", "-5  12\n\nx \n\n70\n", true,
         "println ends lines with \"\\n\\n\" (ours \"\\n\")"},
        {"a plus sign before every non-negative int", "-5  +12\nx \n+70\n", true,
         "printint writes -1 as \"-1\" and 1 as \"+1\" (ours \"-1\" and \"1\")"},
        {"the line end changes", "-5  12\nx \r\n70\n", false, ""},
        {"the int form changes", "<-5>  12\nx \n70\n", false, ""},
        {"the unsigned reading of a negative int", "4294967291  12\nx \n70\n", false, ""},
        {"a digit around the int", "0-5  012\nx \n070\n", false, ""},
        {"a line end after the int", "-5\n  12\n\nx \n\n7\n0\n", false, ""},
        {"the result line in printint's form", "<-5>  <12>\nx \n<7><0>\n", false, ""},
        {"more after the result line", "-5  12\nx \n70\nmore", false, ""},
    };
    for (const auto &c : cases) {
        auto found =
            qel::judge(printing_program(), runs_of(exited(0, c.out, "", record), *printing_program().trace));
        qel::ProgramResult result;
        result.differences = found;
        EXPECT_EQ(result.meets(Level::required), c.conforms) << c.what << ": " << qel::kinds_of(found);
        // Rows that fail leave their briefs empty as a filler; these are not compared.
        if (c.conforms) {
            EXPECT_EQ(briefs_of(found), c.briefs) << c.what;
        }
    }
}

// The empty println fixes the line end as "\n" at byte 6. The second line, "x ", takes bytes 7 and
// 8, so the "\r" at byte 9 is the first that the form learned cannot explain.
TEST(Judge, NamesTheFirstByteThatNoSingleFormExplains) {
    const std::string record("\0\xff\xff\xff\xff", 5);
    auto found = qel::judge(printing_program(),
                            runs_of(exited(0, "-5  12\nx \r\n70\n", "", record), *printing_program().trace));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].aspect, Aspect::standard_output);
    expect_contains(qel::detail_text(found[0]),
                    {"no single form of printint and println explains byte 9 of stdout\n",
                     "first difference at byte 9 (line 2)", "> 2 \"x \\r\\n\""});
}

// Asked to stop, the runner stops judging too: the case ends as interrupted, not judged.
TEST(Judge, AnInterruptStopsJudging) {
    const std::string record("\0\xff\xff\xff\xff", 5);
    // In a child process, because the handler below ends its process with _Exit, which would
    // otherwise end the whole test program.
    auto result = run_in_child([&] {
        // Asked to stop before judging starts, so judge itself has to notice it. The output is one
        // that would pass, with forms to be learned.
        qel::stop_runs(SIGTERM);
        try {
            qel::judge(printing_program(), runs_of(exited(0, "<-5>  <12>\r\nx \r\n<7>0\n", "", record),
                                                   *printing_program().trace));
        } catch (const qel::Interrupted &interrupted) {
            std::_Exit(interrupted.exit_status());
        }
    });
    // 143 is 128 + 15, the number of SIGTERM.
    EXPECT_EQ(result.how_it_ended(), "exit status 143");
}

// greeter-like: ours returns the line less "\r\n", another runtime may keep the "\r" or fail.
qel::Expectation open_line_end() {
    // Builds on the returning program, so status 0 and the record of -1 still hold for the main
    // outcome.
    qel::Expectation expected = returning_program();
    expected.out = "a\n-1\n";
    expected.trace = "qel_runtime_init()\nreadline() = \"a\"\nprint(\"a\\n\")\nqel_runtime_cleanup()\n";
    // An accepted outcome brings its own stdout, its own trace and its own required part. This one
    // still returns -1, so it takes over the required part from ours.
    qel::Accepted keeps_cr{
        "readline keeps the \\r", "a\r\n-1\n",
        "qel_runtime_init()\nreadline() = \"a\\r\"\nprint(\"a\\r\\n\")\nqel_runtime_cleanup()\n",
        expected.required};
    // Here the program fails in readline: no output, the status left open, and an empty file or a
    // zero byte as the record, as in failing_program().
    qel::Accepted fails{"readline fails",
                        "",
                        "qel_runtime_init()\nreadline() -> exit\n",
                        {std::nullopt, std::nullopt, {"", std::string(1, '\0')}}};
    // The order matters to the tests below, which take the traces by index: 0 keeps the "\r", 1
    // fails.
    expected.accepted = {keeps_cr, fails};
    return expected;
}

// An outcome counts only when stdout and trace both fit it. With the "\r" in stdout but our trace,
// the run is held to ours and fails on stdout. With one "\r" too many it fits neither, and both
// trace and stdout are reported against ours.
TEST(Judge, AcceptsTheOutcomesLeftOpenAndNothingElse) {
    const std::string record("\0\xff\xff\xff\xff", 5);
    const std::string ours = *open_line_end().trace;
    const std::string kept = *open_line_end().accepted[0].trace;
    const std::string failed = *open_line_end().accepted[1].trace;
    // The record is an empty file, not a missing one, which the failing outcome admits.
    qel::Run killed = exited(0, "", "", "");
    killed.process.ending = qel::RunEnd::killed_by(6);
    expect_judged(
        open_line_end(),
        {
            {"ours", runs_of(exited(0, "a\n-1\n", "", record), ours), true, "", ""},
            {"the \\r kept", runs_of(exited(0, "a\r\n-1\n", "", record), kept), true,
             "readline keeps the \\r", "outcome"},
            {"a failure", runs_of(exited(3, "", "qelrt: eof\n", status_byte), failed), true,
             "readline fails, exit status 3 (ours 0), message, result file 00 (ours 00 ff ff ff ff)",
             "outcome, exit status, stderr, result record"},
            {"killed at the end of input", runs_of(killed, "qel_runtime_init()\nreadline() -> signal 6\n"),
             true,
             "readline fails, killed by signal 6 (Aborted) (ours 0), result file empty (ours 00 ff ff ff "
             "ff), trace ending",
             "outcome, exit status, result record, trace"},
            {"a byte more than the line", runs_of(exited(0, "a\r\r\n-1\n", "", record), kept), false, "",
             "trace, stdout"},
            {"the \\r kept in stdout only", runs_of(exited(0, "a\r\n-1\n", "", record), ours), false, "",
             "stdout"},
        });
}

// A run that meets an outcome accepted besides ours holds what differs from ours.
TEST(Judge, AnOutcomeAcceptedBesidesOursHoldsItsFindingsAgainstOurs) {
    const std::string record("\0\xff\xff\xff\xff", 5);
    auto found = qel::judge(open_line_end(),
                            runs_of(exited(0, "a\r\n-1\n", "", record), *open_line_end().accepted[0].trace));
    // The differences from ours do not stand beside this finding but inside its note, so the list
    // itself has one entry.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].aspect, Aspect::outcome);
    ASSERT_EQ(found[0].notes.size(), 1u);
    // A note can be one of several types; get_if gives null for another one, which the assertion
    // catches before the pointer is used.
    const auto *other = std::get_if<qel::OtherOutcome>(&found[0].notes[0]);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->about, "readline keeps the \\r");
    EXPECT_EQ(qel::kinds_of(other->ours), "stdout, trace");
    // A run that passes is reported as it always was: by bytes, no call named.
    for (const auto &difference : other->ours)
        EXPECT_TRUE(qel::detail_first_line(difference).starts_with("first difference at byte"))
            << qel::detail_first_line(difference);
}

// The report leads with what fails the level judged and tells the reference's part apart.
TEST(Report, LeadsWithWhatFailsTheLevelJudged) {
    // The result is put together by hand, without judge, so that it holds one required difference
    // and two that concern the reference only.
    qel::ProgramResult result;
    result.name = "arrays";
    result.seen = qel::SeenRun{.ended = qel::RunEnd::killed_by(6), .record = status_byte};
    result.judged = Level::required;
    result.verdict = qel::Verdict::fail;
    result.differences = {
        {Level::required, Aspect::trace, qel::RunName::traced, {qel::Remark::no_trace_file}},
        {.level = Level::reference,
         .aspect = Aspect::exit_status,
         .compared = qel::Compared::status,
         .ended = qel::RunEnd::killed_by(6),
         .expected_status = 70},
        {.level = Level::reference, .aspect = Aspect::standard_error, .compared = qel::Compared::bytes},
    };
    qel::TableStyle style{6, false, false, false, {}};
    // At the required level the trace leads, since it alone fails the case. The other two follow
    // as briefs, which give the values and not just the kinds.
    EXPECT_EQ(
        qel::program_line(result, style),
        "FAIL arrays  differs in trace; reference also differs: killed by signal 6 (Aborted) (ours 70), "
        "message\n");
    EXPECT_EQ(qel::details_of({result}, style),
              "\n--- arrays (killed by signal 6 (Aborted), record 00 (1 byte), stdout \"\")\n"
              "  trace differs:\n    no trace file was written\n"
              "  differs from the reference only: killed by signal 6 (Aborted) (ours 70), message\n");

    // The same differences judged at the reference level: all of them now fail the case, so the
    // line names the three kinds alike and the second part is gone.
    result.judged = Level::reference;
    EXPECT_EQ(qel::program_line(result, style), "FAIL arrays  differs in trace, exit status, stderr\n");
}

// What is cut off is how the last call ended, so traces of runs that ended differently can be
// compared. A call that simply returned, "b(1)\n", comes out the same as one that ended the run;
// telling those apart needs the trace as it was.
TEST(TraceEnding, EveryWayARunCanEndInItsLastCall) {
    for (const char *trace : {"a()\nb(1) -> exit\n", "a()\nb(1) -> signal 11 (Segmentation fault)\n",
                              "a()\nb(1)", "a()\nb(1)\n"}) {
        EXPECT_EQ(qel::without_ending(trace), "a()\nb(1)") << trace;
    }
    // A returned value is part of the call and stays; only the line end goes.
    EXPECT_EQ(qel::without_ending("a()\nb(1) = 2\n"), "a()\nb(1) = 2");
    // An ending on an earlier line stays too, as only the last call is looked at.
    EXPECT_EQ(qel::without_ending("a() -> exit\nb(1)\n"), "a() -> exit\nb(1)");
}

}  // namespace
