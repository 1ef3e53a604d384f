// The generator's parts: the judge's open answers and its failing endings, the reducer
// and the program's C.
#include <gtest/gtest.h>

#include <string>

#include "emit_c.h"
#include "generate.h"
#include "generated_judge.h"
#include "reduce.h"
#include "well_formed.h"

namespace {

using qel::generator::ExpectedOutcome;
using qel::generator::GeneratedRun;
using Kind = qel::Segment::Kind;
using qel::generator::Judgement;

// Builds by hand the run that the judge is given, so no process is started. Without the last
// argument the run has no record at all, which is not the same as an empty one.
GeneratedRun run_of(int status, std::string out, std::string err = "",
                    std::optional<std::string> record = {}) {
    GeneratedRun run;
    run.process.ending = qel::RunEnd::exited_with(status);
    run.process.out = std::move(out);
    run.process.err = std::move(err);
    run.record = std::move(record);
    return run;
}

// The length is given because the bytes hold NULs: built from the pointer alone, the string would
// end before its first byte. The bytes are status 0, then 7 as a little-endian int.
const std::string record_of_7("\0\x07\0\0\0", 5);

ExpectedOutcome greeting_then_last_line() {
    ExpectedOutcome expected;
    expected.segments = {{Kind::text, "Hi", 0},
                         {Kind::line_end, "", 0},
                         {Kind::text, "tail", 0},
                         {Kind::integer, "", -3},
                         {Kind::text, "7\n", 0}};
    // Counts the segments printed before the readline that may fail, here "Hi" and its line end. A
    // run that stops there has printed one whole line and nothing of "tail".
    expected.before_open_readline = 2;
    expected.record = record_of_7;
    return expected;
}

TEST(GeneratedJudge, AFailureAtTheReadlineOfALastLineWithoutLineEndIsANote) {
    Judgement judged =
        qel::generator::judge_run(greeting_then_last_line(), run_of(3, "Hi\r\n", "readline: end of input\n"));
    // The message after << is evaluated only when the expectation fails, so front() is never
    // called on an empty list.
    EXPECT_TRUE(judged.findings.empty()) << judged.findings.front().detail;
    ASSERT_EQ(judged.notes.size(), 1u);
    EXPECT_EQ(judged.notes[0].find("ended the run in the readline of a last line without a line end (open)"),
              0u);

    // The same early stop must also be accepted in a program that is expected to fail, although
    // "more" was still to be printed before its own failure.
    ExpectedOutcome failing_later;  // the program would have failed in a later call
    failing_later.fails = true;
    failing_later.segments = {{Kind::text, "Hi", 0}, {Kind::line_end, "", 0}, {Kind::text, "more", 0}};
    failing_later.before_open_readline = 2;
    Judgement failed = qel::generator::judge_run(failing_later, run_of(3, "Hi\n", "readline: no line end\n"));
    EXPECT_TRUE(failed.findings.empty()) << failed.findings.front().detail;
    EXPECT_EQ(failed.notes.size(), 1u);
}

TEST(GeneratedJudge, AReturningRunIsJudgedUnderTheFormsItChose) {
    // The output is explained by one line end, "\r\n", and one int form, "<" before and ">" after,
    // so -3 is written "<-3>". The judge hands back the forms it learnt.
    Judgement own_forms =
        qel::generator::judge_run(greeting_then_last_line(), run_of(0, "Hi\r\ntail<-3>7\n", "", record_of_7));
    EXPECT_TRUE(own_forms.findings.empty()) << own_forms.findings.front().detail;
    ASSERT_TRUE(own_forms.forms);
    EXPECT_EQ(own_forms.forms->line_end, "\r\n");
    // Here the digits of -3 are missing between "tail" and "7", which no form can explain. The
    // status and the record are right, so stdout is the one finding.
    Judgement lost =
        qel::generator::judge_run(greeting_then_last_line(), run_of(0, "Hi\ntail7\n", "", record_of_7));
    ASSERT_EQ(lost.findings.size(), 1u);
    EXPECT_EQ(lost.findings[0].what, "stdout");
    ExpectedOutcome every_line_ended = greeting_then_last_line();
    // Without a position for an open readline nothing permits an early stop, and the kind of run
    // that gave a note above now gives a finding for each thing it lacks.
    every_line_ended.before_open_readline.reset();
    Judgement failed = qel::generator::judge_run(every_line_ended, run_of(3, "Hi\n", "no\n"));
    EXPECT_EQ(failed.findings.size(), 4u)
        << "stdout, exit status, stderr and record: a line that ends is not open";
}

TEST(GeneratedJudge, AFailingEndingKeepsWhatCameBeforeAndNothingAfter) {
    ExpectedOutcome expected;
    expected.fails = true;
    expected.segments = {{Kind::text, "before", 0}, {Kind::line_end, "", 0}};
    // This run has a further line on stdout after "before" and still gives no finding, while the
    // next one, with other text and status 1, is reported for its extra output. A change to how
    // the judge treats the tail has to keep both answers.
    EXPECT_TRUE(qel::generator::judge_run(expected, run_of(4, "before\nassert failed\n")).findings.empty());
    auto after = qel::generator::judge_run(expected, run_of(1, "before\n(never printed)\n"));
    ASSERT_EQ(after.findings.size(), 1u);
    EXPECT_EQ(after.findings[0].detail.find("output after the call that must end the run"), 0u);
    // The output alone would be right for a failing program; ending with 0 and leaving five bytes
    // of record are each a finding of their own.
    auto success =
        qel::generator::judge_run(expected, run_of(0, "before\n", "", std::string("\0\0\0\0\0", 5)));
    EXPECT_EQ(success.findings.size(), 2u) << "status 0 and a completed record";
}

TEST(Reduce, KeepsOnlyWhatTheFailureNeedsAndAWellFormedProgram) {
    qel::generator::Program program = qel::generator::generate(5);
    std::string needed = "qel_imod(";
    // Stands in for a real failure: a trial "fails" as long as its C still calls qel_imod. Seed 5
    // has to generate such a call for the test to mean anything.
    auto still_fails = [&](const qel::generator::Program &trial) {
        return qel::generator::emit_c(trial).find(needed) != std::string::npos;
    };
    qel::generator::Program reduced = qel::generator::reduce(program, still_fails);
    EXPECT_TRUE(qel::generator::well_formed(reduced));
    EXPECT_TRUE(still_fails(reduced));
    // Being well formed and still failing would also hold for an unchanged program, so the C must
    // shrink to less than half.
    EXPECT_LT(qel::generator::emit_c(reduced).size(), qel::generator::emit_c(program).size() / 2);
}

TEST(Generate, EveryProgramIsWellFormedAndReadsNoMoreLinesThanItsInputHolds) {
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        qel::generator::Program program = qel::generator::generate(seed);
        EXPECT_TRUE(qel::generator::well_formed(program)) << seed;
        EXPECT_EQ(program.ends_in_failure, qel::generator::ends_in_failing_call(program)) << seed;
        std::size_t lines = static_cast<std::size_t>(
            std::count(program.standard_input.begin(), program.standard_input.end(), '\n'));
        // A last line without a line end has no '\n' to count, so one is added for it: "a\nb"
        // holds one '\n' and gives 1 + 1 = 2 lines. The comparison is for equality, so input left
        // unread fails too.
        EXPECT_EQ(lines + (program.input_ends_a_line ? 0 : 1), static_cast<std::size_t>(program.lines_read))
            << seed;
    }
}

}  // namespace
