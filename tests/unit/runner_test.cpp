// The runner's report and exit status, run as a user runs it, over a copy of one
// program's expectations that each test changes.
#include <gtest/gtest.h>

#include "runner_fixture.h"
#include "text_difference.h"

namespace {

// A program passes by matching its expected outcome, not by succeeding: sumassert ends with 71 and
// still counts as passed, and the runner's own status stays 0.
TEST_F(Runner, PassingProgramsEndWithTheCounts) {
    auto result = run({});
    EXPECT_EQ(result.how_it_ended(), "exit status 0");
    expect_contains(result.out,
                    {"PASS minusone   exit status 0, record 00 ff ff ff ff (5 bytes), stdout \"-1\\n\"\n"});
    // Matching the end pins the counts as the last line, right after the last program. Names are
    // padded to the longest: minusone gets three spaces, sumassert two.
    EXPECT_TRUE(result.out.ends_with(
        "\nPASS sumassert  exit status 71, record 00 (1 byte), stdout \"\"\n2 passed, 0 failed\n"))
        << result.out;
}

TEST_F(Runner, ShowsEveryDifferenceWithVisibleBytes) {
    write("minusone", "stdout", "-1 \n");
    // Left of the bar stands the required value, right of it the reference. Without --runtime the
    // right side is in force, so stderr fails too, although the left side accepts any.
    write("minusone", "outcome",
          "status 3 | 3\nstderr any | line something\nrecord 00 ff ff ff fe | 00 ff ff ff fe\n");
    write("minusone", "trace", "qel_runtime_init()\n");
    auto result = run({"-v", "minusone"});
    EXPECT_EQ(result.how_it_ended(), "exit status 1");
    expect_contains(
        result.out,
        {"FAIL minusone  qel_runtime_cleanup() after the last call expected; differs in exit status, stdout, "
         "result record, stderr (",
         "stdout differs", "> 1 \"-1 \\n\"", "> 1 \"-1\\n\"", "expected exit status 3, got exit status 0",
         "expected 00 ff ff ff fe (5 bytes), got 00 ff ff ff ff (5 bytes)", "> 1 \"something\\n\"",
         "trace differs", "> 2 (no such line)", "\n0 passed, 1 failed\n"});
}

TEST_F(Runner, LeadsWithTheRootCauseAndTellsTheRestBriefly) {
    write("minusone", "outcome", "status 3 | 3\nstderr any | empty\nrecord 00 | 00\n");
    write("minusone", "stdout", "-2\n");
    auto result = run({"minusone"});
    // One string pins the order of the lines. Bytes count from 0 and lines from 1: "-2\n" and
    // "-1\n" agree at byte 0 and differ at byte 1.
    expect_contains(result.out,
                    {"--- minusone (exit status 0, record 00 ff ff ff ff (5 bytes), stdout \"-1\\n\")\n"
                     "  exit status differs:\n    expected exit status 3, got exit status 0\n"
                     "  also stdout: first difference at byte 1 (line 1); 3 bytes expected, 3 bytes seen\n"
                     "  also result record: expected 00 (1 byte), got 00 ff ff ff ff (5 bytes)\n"});
}

// A runtime that meets the required level but makes other choices than ours: here, our
// own runtime judged against a reference of other choices.
TEST_F(Runner, JudgesAtTheLevelAsked) {
    // The left side is loose, the right side strict. The program ends with 71, a message and
    // record 00: that meets any failure, any stderr and "empty or 00", but misses 3, the given
    // message line and empty.
    write("sumassert", "outcome",
          "status failure | 3\nstderr any | line qelrt: assert failed\nrecord empty or 00 | empty\n");
    auto ours = run({"sumassert"});
    EXPECT_EQ(ours.how_it_ended(), "exit status 1");
    expect_contains(ours.out, {"FAIL sumassert  differs in exit status, stderr, result record\n"});

    // --runtime moves the judgement to the left side, even for a directory holding our own
    // libraries. Departures from the right side are then told on the PASS line and fail nothing.
    auto required = run({"--runtime", QEL_LIBRARY_DIR, "sumassert"});
    EXPECT_EQ(required.how_it_ended(), "exit status 0") << required.out;
    expect_contains(required.out,
                    {"PASS sumassert  conforms; reference differs: exit status 71 (ours 3), message, "
                     "result file 00 (ours empty)\n"});

    auto reference = run({"--runtime", QEL_LIBRARY_DIR, "--reference", "sumassert"});
    EXPECT_EQ(reference.how_it_ended(), "exit status 1");
    expect_contains(reference.out, {"FAIL sumassert  differs in exit status, stderr, result record\n"});
}

// What an outcome demands of standard error is read as written: `empty` is not `any`.
TEST_F(Runner, AnEmptyStderrIsDemandedAtTheRequiredLevelWhenSoWritten) {
    // Status 71 is a failure and the record is 00, so both of those lines are met. Only the
    // assertion message on stderr is left to break the demand for empty.
    write("sumassert", "outcome", "status failure | 71\nstderr empty | empty\nrecord empty or 00 | 00\n");
    auto result = run({"--runtime", QEL_LIBRARY_DIR, "sumassert"});
    EXPECT_EQ(result.how_it_ended(), "exit status 1") << result.out;
    expect_contains(result.out, {"FAIL sumassert  differs in stderr\n"});
}

// A harness that appends its record to the result file instead of emptying it first passes
// only where the file starts empty: the runner fills it with stale bytes before the run.
TEST_F(Runner, AResultFileThatIsNotEmptiedFails) {
    std::filesystem::path appending = output_.path() / "appending-harness";
    // Octal 377 is ff, so printf writes the right record, but >> puts it after what the file
    // already holds. The +set test skips the write when the variable is unset. The echo comes
    // last, so stdout and exit status 0 are right either way and only the record can differ.
    qel::write_file(appending,
                    "[ -n \"${QEL_RESULT_FILE+set}\" ] && printf '\\000\\377\\377\\377\\377' >> "
                    "\"$QEL_RESULT_FILE\"\necho -1\n");
    // The script ignores its arguments, so it does not start minusone. It calls nothing of the
    // runtime and has no trace to compare, hence --no-trace.
    auto result = run({"--no-trace", "--wrap", "sh " + appending.string(), "minusone"});
    EXPECT_EQ(result.how_it_ended(), "exit status 1") << result.out << result.err;
    expect_contains(result.out, {"FAIL minusone  differs in result record\n"});
}

TEST_F(Runner, RefusesWhatItCannotRun) {
    // Two swapped letters are close enough to a real name for a suggestion; nosuch gets the hint
    // at --list. One unknown name refuses the whole run, good names included. A timeout of 0.0004
    // is above zero yet below the least accepted, so a test for a positive number would not do.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"nosuch"}, "no program matches 'nosuch' (--list shows them)"},
        {{"minusnoe"}, "no program matches 'minusnoe'; did you mean minusone?"},
        {{"x*"}, "no program matches 'x*'"},
        {{"minusone", "nosuch", "sumassert"}, "no program matches 'nosuch'"},
        {{"--timeout", "soon"}, "--timeout: 'soon' is not a number of seconds from 0.001 to 86400"},
        {{"--timeout", "0.0004"}, "from 0.001"},
        {{"--timeout", "0"}, "from 0.001"},
        {{"-j", "0"}, "-j: '0' is not a number of jobs"},
        {{"--keep-output-all"}, "--keep-output-all needs --keep-output DIR"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--junit"}, "--junit needs a value"},
    };
    for (const auto &[arguments, message] : cases) {
        auto result = run(arguments);
        EXPECT_EQ(result.how_it_ended(), "exit status 2") << arguments[0];
        EXPECT_TRUE(result.err.starts_with("qelsuite: ")) << result.err;
        expect_contains(result.err, {message});
        EXPECT_EQ(result.out, "") << arguments[0];
    }
    auto nothing = run_runner({"--expected", (expected_ / "none").string()});
    EXPECT_EQ(nothing.how_it_ended(), "exit status 2");
}

TEST_F(Runner, MalformedExpectationNamesTheFileAndLine) {
    // Lines count from 1, so the misspelt key on the second line is reported at outcome:2. The
    // word failure covers many statuses: it may be required, but the reference must be one number.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"status 0 | 0\nrecrod 00 | 00\n", "outcome:2: unknown key 'recrod'"},
        {"status 0\n", "outcome:1: 'status' needs two values: REQUIRED | REFERENCE"},
        {"status failure | failure\nstderr any | any\nrecord 00 | 00\n",
         "the reference status must be a number"},
        {"status 0 | 0\nstderr some | any\nrecord 00 | 00\n", "outcome:2: stderr 'some' is not"},
        {"status 0 | 0\nstderr any | any\nrecord 0g | 00\n", "outcome:3: record byte '0g'"},
        {"status 0 | 0\nstderr any | any\n", "no 'record' line"},
        // A status from 0 to 255.
        {"status 256 | 0\nstderr any | any\nrecord 00 | 00\n",
         "outcome:1: status '256' is neither 'failure' nor a number from 0 to 255"},
        {"status 0 | 1000\nstderr any | any\nrecord 00 | 00\n", "outcome:1: status '1000' is neither"},
        {"status -1 | 0\nstderr any | any\nrecord 00 | 00\n", "outcome:1: status '-1' is neither"},
    };
    for (const auto &[outcome, message] : cases) {
        write("minusone", "outcome", outcome);
        auto result = run({"minusone"});
        EXPECT_EQ(result.how_it_ended(), "exit status 2") << outcome;
        expect_contains(result.err, {message});
    }
    // 255 is the top of the range and is taken as a value: the run goes ahead and ends with 1, an
    // ordinary failure, where 256 was refused with 2.
    write("minusone", "outcome",
          "status 255 | 255\nstderr any | any\nrecord 00 ff ff ff ff | 00 ff ff ff ff\n");
    auto highest = run({"minusone"});
    EXPECT_EQ(highest.how_it_ended(), "exit status 1") << highest.err;
    expect_contains(highest.out, {"expected exit status 255, got exit status 0"});
}

TEST_F(Runner, SelectsTheReturningPrograms) {
    auto listed = run({"--list", "--returning"});
    EXPECT_EQ(listed.how_it_ended(), "exit status 0");
    EXPECT_TRUE(listed.out.starts_with("minusone")) << listed.out;
    EXPECT_EQ(listed.out.find("sumassert"), std::string::npos) << listed.out;
}

// A program run on several inputs: each case has its name on its line, in --list, in
// --expect-fail and in JUnit, and the program's name chooses them all.
TEST_F(Runner, EachCaseOfAProgramStandsOnItsOwn) {
    std::filesystem::copy(std::filesystem::path(QEL_EXPECTED_DIR) / "greeter", expected_ / "greeter",
                          std::filesystem::copy_options::recursive);
    auto listed = run({"--list", "greeter"});
    EXPECT_EQ(listed.how_it_ended(), "exit status 0");
    // The line feed put before the listing lets its first line match like the others. The space
    // ends each name, so a longer name with the same start does not count.
    for (const char *name : {"greeter.crlf ", "greeter.empty-input ", "greeter.empty-line ",
                             "greeter.long-line ", "greeter.more-lines ", "greeter.no-final-line-end ",
                             "greeter.non-ascii ", "greeter.one-line ", "greeter.punctuation "})
        expect_contains("\n" + listed.out, {std::string("\n") + name});
    EXPECT_EQ(listed.out.find("minusone"), std::string::npos) << listed.out;

    write("greeter/cases/empty-line", "stdout", "What's your name? Hello, x!\n0\n");
    qel::write_file(output_.path() / "known", "greeter.empty-line\n");
    std::filesystem::path junit = output_.path() / "junit.xml";
    auto known = run({"--expect-fail", (output_.path() / "known").string(), "--junit", junit.string(),
                      "greeter.empty-line", "greeter.one-line"});
    EXPECT_EQ(known.how_it_ended(), "exit status 0") << known.out;
    expect_contains(known.out, {"XFAIL greeter.empty-line  differs in stdout\n", "PASS greeter.one-line    ",
                                "--- greeter.empty-line ("});
    expect_contains(qel::read_file(junit), {"name=\"greeter.empty-line\"", "name=\"greeter.one-line\""});

    // The bare program name covers all nine cases. Only empty-line still has a wrong expectation
    // and fails as expected; the other 8 pass against the list, which makes the exit status 1.
    qel::write_file(output_.path() / "known", "greeter\n");
    auto all = run({"--expect-fail", (output_.path() / "known").string(), "greeter*"});
    EXPECT_EQ(all.how_it_ended(), "exit status 1") << "the program's name lists every case, 8 of which pass";
    expect_contains(all.out, {"XFAIL greeter.empty-line", "XPASS greeter.crlf",
                              "0 passed, 0 failed, 1 expected to fail, 8 passed unexpectedly\n"});
}

// What a program checks, a line of PROGRAM/checks for all its cases: under its name in
// `--list -v`, and as the last line of a failure's details, in the table and in JUnit.
TEST_F(Runner, AFailuresDetailsEndWithWhatTheProgramChecks) {
    write("minusone", "checks", "the result line of -1\n");
    auto listed = run({"--list", "-v"});
    EXPECT_EQ(listed.how_it_ended(), "exit status 0");
    expect_contains(listed.out, {"minusone   libqelrt.so.1\n    checks the result line of -1\nsumassert  "});
    EXPECT_EQ(run({"--list"}).out.find("checks"), std::string::npos) << "only with -v";

    break_minusone();
    std::filesystem::path junit = output_.path() / "junit.xml";
    auto failed = run({"--junit", junit.string()});
    EXPECT_EQ(failed.how_it_ended(), "exit status 1");
    expect_contains(failed.out, {"  checks the result line of -1\n\n1 passed, 1 failed\n"});
    expect_contains(qel::read_file(junit), {"checks the result line of -1\n</failure>"});

    // minusone is still broken here, so its details are printed again, and the search shows that
    // they do without the line once the file is gone.
    std::filesystem::remove(expected_ / "minusone" / "checks");
    EXPECT_EQ(run({}).out.find("checks"), std::string::npos) << "a program that says nothing of it";
}

// Every program of the suite says what it checks, in one short line.
TEST(Expectations, EveryProgramSaysWhatItChecks) {
    for (const auto &entry : std::filesystem::directory_iterator(QEL_EXPECTED_DIR)) {
        std::filesystem::path file = entry.path() / "checks";
        // A missing file is read as empty text, so the checks below name it and the loop goes on
        // to the other programs.
        std::string text = std::filesystem::exists(file) ? qel::read_file(file) : "";
        // The first line feed must also be the last byte: "a\n" has it at 1 of size 2 and passes,
        // "a\nb\n" has it at 1 of size 4 and fails. The size is tested first because for empty
        // text size() - 1 wraps round to npos, which is what find returns.
        EXPECT_TRUE(text.size() > 1 && text.find('\n') == text.size() - 1) << file;
        EXPECT_LE(text.size(), 200u) << file;
    }
}

TEST(TextDifference, ShowsAMissingFinalLineFeed) {
    std::string detail = qel::describe_text_difference("a\nb\n", "a\nb");
    expect_contains(detail, {"first difference at byte 3 (line 2)", "> 2 \"b\\n\"", "> 2 \"b\""});
}

TEST(TextDifference, CutsLongLinesAroundTheDifference) {
    std::string expected(100000, 'x');
    std::string actual = expected;
    actual[70000] = 'y';
    // The excerpt begins shortly before byte 70000, not at the start of the line, so the differing
    // y is in view with the dots on both sides.
    std::string detail = qel::describe_text_difference(expected, actual);
    expect_contains(detail, {"first difference at byte 70000 (line 1)",
                             "...\"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxy", "\"... (100000 bytes)"});
    EXPECT_LT(detail.size(), 600u) << detail;
}

// A line that fits the shown width is shown whole wherever it differs; one byte more
// and it is cut around the difference.
TEST(TextDifference, ShowsALineOfTheShownWidthWhole) {
    // With the difference at byte 70 in both sizes, the length alone decides. The two checks below
    // are opposites: whole and without dots at 80, cut and with dots at 81.
    for (std::size_t size : {80, 81}) {
        SCOPED_TRACE(size);
        std::string expected(size, 'x');
        std::string actual = expected;
        actual[70] = 'y';
        std::string detail = qel::describe_text_difference(expected, actual);
        bool whole = detail.find("\"" + actual + "\"") != std::string::npos;
        EXPECT_EQ(whole, size == 80) << detail;
        EXPECT_EQ(detail.find("...") != std::string::npos, size == 81) << detail;
    }
}

}  // namespace
