// Choosing programs, known failures, kept output, parallel runs and the outputs
// checked before anything runs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <thread>
#include <tuple>

#include "runner_fixture.h"
#include "xml_text.h"

namespace fs = std::filesystem;

namespace {

// Rewrites one list file three times, and each rewrite is read by a run of its own. The first
// holds a true failure and a mended program, the second only the true failure, the third a
// misspelt name, so the expected exit statuses are 1, 0 and 2 in turn.
TEST_F(Runner, KnownFailuresReportAsXfailAndAPassAmongThemAsXpass) {
    break_minusone();
    fs::path list = output_.path() / "known";
    fs::path junit = output_.path() / "junit.xml";
    // The list exercises its own syntax too: a whole-line comment, a blank line, and a comment
    // after a name. Only the two names may be left, or the run would stop with the unknown-name
    // error tested at the end.
    qel::write_file(list, "# fails until the runtime is mended\nminusone\n\nsumassert  # mended already\n");
    auto result = run({"--expect-fail", list.string(), "--junit", junit.string()});
    EXPECT_EQ(result.how_it_ended(), "exit status 1") << "an unexpected pass fails the run";
    // Names are padded to the longest one plus two spaces: minusone has 8 letters and sumassert 9,
    // hence three spaces after the first and two after the second.
    expect_contains(result.out, {"XFAIL minusone   differs in stdout\n",
                                 "XPASS sumassert  passed, though listed as expected to fail; exit status 71",
                                 "\n0 passed, 0 failed, 1 expected to fail, 1 passed unexpectedly\n"});
    // JUnit has no word for either outcome, so the expected failure is counted under skipped and
    // the unexpected pass under failures. That gives 1 and 1 here although the summary line says 0
    // failed.
    std::string xml = qel::read_file(junit);
    expect_contains(xml, {"failures=\"1\" errors=\"0\" skipped=\"1\"", "name=\"minusone\" time=\"",
                          "<skipped message=\"expected to fail: differs in stdout\"/>",
                          "<failure message=\"passed, though listed as expected to fail\" type=\"xpass\"/>"});

    qel::write_file(list, "minusone\n");
    EXPECT_EQ(run({"--expect-fail", list.string()}).how_it_ended(), "exit status 0")
        << "an expected failure does not";

    // Two letters are swapped, so the name matches nothing. The message must give the list's file
    // name and line as well as the nearest program, since a misspelt entry would otherwise go
    // unnoticed.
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
    // The length is passed because the expected bytes begin with a NUL: built from the literal
    // alone, the string would end there and be empty.
    EXPECT_EQ(qel::read_file(kept / "minusone/with-file.result"), std::string("\0\xff\xff\xff\xff", 5));
    EXPECT_EQ(qel::read_file(kept / "minusone/without-file.stdout"), "-1\n");
    // The broken expectation concerns stdout only, so the trace kept from the failing program
    // still equals the expected one byte for byte.
    EXPECT_EQ(qel::read_file(kept / "minusone/traced.trace"), qel::read_file(expected_ / "minusone/trace"));
    EXPECT_EQ(qel::read_file(kept / "minusone/traced.stdout"), "-1\n")
        << "the traced run's stdout is held too";
    EXPECT_EQ(qel::read_file(kept / "minusone/with-file.stderr"), "") << "each stream in its own file";
    EXPECT_EQ(qel::read_file(kept / "minusone/without-file.stderr"), "");
    EXPECT_FALSE(fs::exists(kept / "sumassert"))
        << "a program that passed is kept only with --keep-output-all";

    // The second run goes into the folder the first one filled, so minusone is kept again over its
    // earlier copy while sumassert is added.
    run({"--keep-output", kept.string(), "--keep-output-all"});
    EXPECT_EQ(qel::read_file(kept / "sumassert/with-file.result"), std::string(1, '\0'));
    std::string message = qel::read_file(kept / "sumassert/with-file.stderr");
    EXPECT_NE(message, "") << "the failed assertion's message is kept";
    EXPECT_EQ(qel::read_file(kept / "sumassert/with-file.stdout"), "");
}

// Output is kept of a program that fails the level judged: one that conforms but differs
// from our choices is kept at the reference level only.
TEST_F(Runner, KeepsTheOutputOfWhatFailsTheLevelJudged) {
    // Left of each bar stands what the required level accepts, right of it what the reference
    // level wants. The program exits with 71, which passes as a failure on the left but is not the
    // 3 on the right, so the two levels disagree about the same run.
    write("sumassert", "outcome",
          "status failure | 3\nstderr any | line qelrt: assert failed\nrecord empty or 00 | empty\n");
    // Naming a runtime alone selects the required level, and adding --reference brings back the
    // stricter one. With no arguments the reference level is judged, so the last case fails like
    // the second.
    const struct {
        std::vector<std::string> arguments;
        const char *ended;
        bool kept;
    } cases[] = {
        {{"--runtime", QEL_LIBRARY_DIR}, "exit status 0", false},
        {{"--runtime", QEL_LIBRARY_DIR, "--reference"}, "exit status 1", true},
        {{}, "exit status 1", true},
    };
    for (const auto &each : cases) {
        // The folder is named after the number of arguments, here 2, 3 and 0, so no case sees
        // files kept by another. A new case with a count already used would share a folder and
        // could spoil the check that nothing was kept.
        fs::path kept = output_.path() / ("kept-" + std::to_string(each.arguments.size()));
        std::vector<std::string> arguments = {"--keep-output", kept.string(), "sumassert"};
        // The case's own words go in front, which also means the list is not empty when its first
        // word is used for the trace message, even for the case without arguments.
        arguments.insert(arguments.begin(), each.arguments.begin(), each.arguments.end());
        SCOPED_TRACE(arguments.front());
        auto result = run(arguments);
        EXPECT_EQ(result.how_it_ended(), each.ended) << result.out << result.err;
        EXPECT_EQ(fs::exists(kept / "sumassert/with-file.stderr"), each.kept);
        EXPECT_EQ(result.out.find("  kept: ") != std::string::npos, each.kept) << result.out;
    }
}

TEST_F(Runner, EveryOutputIsCheckedBeforeAnyProgramRuns) {
    // A plain file is put where a parent directory is needed, so making file/kept fails with "Not
    // a directory". Unlike a directory without write permission, this fails for root as well.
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
        // The empty stdout is what shows the order: had a program been run and reported before the
        // outputs were checked, its line would be here.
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
        // Keeps the first word of each listed line and joins the words with single spaces, so
        // "minusone   libqelrt.so.1" and the sumassert line become "minusone sumassert". The
        // comparison therefore covers the order of the listing as well as its members.
        for (std::string line; std::getline(lines, line);)
            seen += (seen.empty() ? "" : " ") + line.substr(0, line.find(' '));
        EXPECT_EQ(seen, names) << pattern;
    }
    expect_contains(run({"--list"}).out, {"minusone   libqelrt.so.1\n", "sumassert  libqelrt.so.1\n"});
}

TEST_F(Runner, StopsAtTheFirstFailureWithFailFast) {
    break_minusone();
    fs::path junit = output_.path() / "junit.xml";
    // One job makes the outcome certain: minusone comes first and fails before sumassert is begun.
    // With more jobs sumassert could already be running when the failure is known.
    auto result = run({"-x", "-j", "1", "--junit", junit.string()});
    EXPECT_EQ(result.how_it_ended(), "exit status 1");
    EXPECT_EQ(result.out.find("sumassert"), std::string::npos) << result.out;
    expect_contains(result.out,
                    {"FAIL minusone", "\nstopped at the first failure (--fail-fast): 1 not run\n"});
    EXPECT_EQ(junit_problems(junit), "");
    // A program that was not run still has its place in the report: tests stays 2, and sumassert
    // appears as skipped with a time of zero and the reason.
    expect_contains(
        qel::read_file(junit),
        {"tests=\"2\" failures=\"1\" errors=\"0\" skipped=\"1\"",
         "name=\"sumassert\" time=\"0.000\">\n      <skipped message=\"not run: stopped at the first "
         "failure (--fail-fast)\"/>"});
}

// --max-failures N stops once N programs have failed; -x is --max-failures 1.
TEST_F(Runner, StopsOnceAsManyAsAskedHaveFailed) {
    break_minusone();
    // Makes the second program fail as well, by asking for exit status 0 from a program that ends
    // with 71. Without two failures a limit of 2 could not be told from no limit.
    write("sumassert", "outcome", "status 0 | 0\nstderr any | any\nrecord 00 | 00\n");
    // Each case gives the arguments, the number of programs that fail, and the line that announces
    // the stop. With a limit of 2 the second failure is also the last program, so nothing is left
    // to run and no such line is expected.
    const std::vector<std::tuple<std::vector<std::string>, std::size_t, std::string>> cases = {
        {{"--max-failures", "1"}, 1, "\nstopped at the first failure (--fail-fast): 1 not run\n"},
        {{"--max-failures=2"}, 2, ""},
        {{"-x"}, 1, "\nstopped at the first failure (--fail-fast): 1 not run\n"},
        // Quiet shows the failures all the same.
        {{"-qx"}, 1, "\nstopped at the first failure (--fail-fast): 1 not run\n"},
        {{"--quiet"}, 2, ""},
    };
    for (const auto &[arguments, failed, stop] : cases) {
        SCOPED_TRACE(arguments.front());
        std::vector<std::string> all = {"-j", "1"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        auto result = run(all);
        EXPECT_EQ(result.how_it_ended(), "exit status 1");
        EXPECT_EQ(result.out.find("FAIL sumassert") != std::string::npos, failed == 2) << result.out;
        expect_contains(result.out, {"FAIL minusone", stop});
        // Needed beside the check above it: an empty stop text is found in any output, so only
        // this line proves that a run which was not cut short does not claim to be.
        EXPECT_EQ(result.out.find("not run") != std::string::npos, !stop.empty()) << result.out;
    }
}

// --preload: every run preloads the library, the traced run after the tracer, and the
// runtime line names it; without it, the shell's LD_PRELOAD is not passed on, and the
// line says how to keep a library preloaded.
TEST_F(Runner, PreloadsALibraryInEveryRunAfterTheTracer) {
    fs::path kept = output_.path() / "kept";
    // The program passes, so --keep-output-all is needed for its command files to be kept and read
    // below.
    auto result = run(
        {"--preload", QEL_LOADED_LITERAL, "--keep-output", kept.string(), "--keep-output-all", "minusone"});
    ASSERT_EQ(result.how_it_ended(), "exit status 0") << result.out << result.err;
    EXPECT_NE(result.out.find("; preloaded: " QEL_LOADED_LITERAL "\n"), std::string::npos) << result.out;
    std::string traced = qel::read_file(kept / "minusone/traced.command");
    std::string untraced = qel::read_file(kept / "minusone/with-file.command");
    // The order within LD_PRELOAD matters, as the dynamic linker searches preloaded libraries from
    // left to right. The tracer must stand directly before the library in the traced run, while in
    // the untraced run the library follows the equals sign at once.
    EXPECT_NE(traced.find("libqeltrace.so:" QEL_LOADED_LITERAL), std::string::npos) << traced;
    EXPECT_NE(untraced.find("LD_PRELOAD=" QEL_LOADED_LITERAL), std::string::npos) << untraced;

    // The runner is started through a shell with LD_PRELOAD set in its environment, which is the
    // situation under test. In the script $0 is the runner and $@ its arguments.
    auto dropped = run_runner_in_shell("exec \"$0\" \"$@\"", {"--expected", expected_.string(), "minusone"},
                                       {{"LD_PRELOAD", QEL_LOADED_LITERAL}});
    EXPECT_NE(
        dropped.out.find("(LD_PRELOAD of the environment not passed on; --preload LIB preloads a library in "
                         "every run)"),
        std::string::npos)
        << dropped.out;
    auto missing = run({"--preload", (output_.path() / "none.so").string(), "minusone"});
    EXPECT_EQ(missing.how_it_ended(), "exit status 2");
    EXPECT_EQ(missing.err,
              "qelsuite: --preload: no library at \"" + (output_.path() / "none.so").string() + "\"\n");
}

// The JUnit suite carries the name asked for and, as properties, the runtime line and the
// level, so that the reports of several runtimes do not collide.
TEST_F(Runner, TheJunitSuiteIsNamedAsAskedAndSaysWhatWasJudged) {
    fs::path junit = output_.path() / "junit.xml";
    auto result = run(
        {"--junit", junit.string(), "--junit-suite=theirs-tty", "--runtime", QEL_LIBRARY_DIR, "minusone"});
    ASSERT_EQ(result.how_it_ended(), "exit status 0") << result.err;
    EXPECT_EQ(junit_problems(junit), "");
    // The expected property is taken from the run's own first line of output and then escaped for
    // XML, so the test holds whatever that line says and checks only that both places agree.
    std::string runtime_line = result.out.substr(0, result.out.find('\n'));
    expect_contains(qel::read_file(junit),
                    {"<testsuite name=\"theirs-tty\" ", "<property name=\"level\" value=\"required\"/>",
                     "<property name=\"runtime\" value=\"" + qel::xml_text(runtime_line) + "\"/>",
                     "<testcase classname=\"theirs-tty\" name=\"minusone\""});
}

// A runtime directory and a suite name that are not UTF-8 still make a valid report.
TEST_F(Runner, AJunitReportOfNamesThatAreNotUtf8IsValid) {
    fs::path junit = output_.path() / "junit.xml";
    // The bytes 0xff and 0xc0 do not occur in valid UTF-8, nor does the 0xfe in the suite name
    // below. Written raw, they would make the XML unreadable.
    fs::path runtime = output_.path() / "rt\xff\xc0";
    fs::create_directory(runtime);
    fs::copy_file(fs::path(QEL_LIBRARY_DIR) / "libtty.so.1", runtime / "libtty.so.1");
    auto result = run(
        {"--junit", junit.string(), "--junit-suite", "ours\xfe", "--runtime", runtime.string(), "minusone"});
    ASSERT_EQ(result.how_it_ended(), "exit status 0") << result.err;
    EXPECT_EQ(junit_problems(junit), "");
    // Each such byte comes out as a character reference with the byte's own value, so 0xfe becomes
    // &#xfe; and the report remains plain text that a parser accepts.
    expect_contains(qel::read_file(junit), {"<testsuite name=\"ours&#xfe;\" ", "rt&#xff;&#xc0;"});
}

// A case named with bytes that would move the terminal's cursor or break the line is
// shown escaped wherever the runner prints its name; the JUnit report still holds it.
TEST_F(Runner, CaseNamesAreShownEscaped) {
    const std::string name = "one\x1b[2J\nline\xff";
    // The doubled backslashes stand for visible text: the single ESC byte is shown as the four
    // characters \x1b and the line break as the two characters \n. The case's name follows its
    // program's after a dot.
    const std::string shown = "greeter.one\\x1b[2J\\nline\\xff";
    fs::path cases = expected_ / "greeter" / "cases";
    fs::create_directories(cases);
    fs::copy(fs::path(QEL_EXPECTED_DIR) / "greeter/cases/one-line", cases / name);
    break_minusone();
    fs::path junit = output_.path() / "junit.xml";
    auto listed = run({"--list", "greeter", "minusone"});
    auto checked = run({"--junit", junit.string(), "-E", "sumassert"});
    auto refused = run({"--list", "greeter.one\x1b"});
    EXPECT_EQ(checked.how_it_ended(), "exit status 1") << checked.err;
    expect_contains(listed.out, {shown + " "});
    // Columns are measured on the escaped name. It is 28 characters long and minusone 8, so 20
    // spaces of padding precede the usual two; counting the raw bytes would leave the column
    // crooked.
    expect_contains(checked.out,
                    {"PASS " + shown + "  ", "FAIL minusone" + std::string(shown.size() - 8, ' ') + "  "});
    expect_contains(refused.err, {"no program matches 'greeter.one\\x1b'; did you mean greeter?"});
    // A line break cannot be searched for in this way, since the output has its own, so that byte
    // is covered only by the escaped name expected above.
    for (const auto &text : {listed.out, checked.out, refused.err}) {
        EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
        EXPECT_EQ(text.find('\xff'), std::string::npos) << text;
    }
    EXPECT_EQ(junit_problems(junit), "");
}

// A run that cannot go on leaves a JUnit report that says why, in place of the last one,
// and nothing half written beside it.
TEST_F(Runner, AStoppedRunLeavesAValidJunitReportThatSaysWhy) {
    fs::path junit = output_.path() / "junit.xml";
    // A good report is put in place first. If a stopped run left the file untouched, the checks
    // below would find this valid but outdated report and fail on its counts.
    ASSERT_EQ(run({"--junit", junit.string()}).how_it_ended(), "exit status 0");
    ASSERT_EQ(junit_problems(junit), "");
    // The cases it had chosen are skipped, for the same reason.
    struct Stop {
        std::vector<std::string> arguments;
        std::string why;
        std::string counts;
    };
    // The counts include one entry for the run itself, which carries the error. A missing runtime
    // is met after two programs were chosen, giving 3 tests with 2 skipped; an unknown name leaves
    // none chosen, giving 1 test. The apostrophes are expected in their XML form.
    const std::vector<Stop> cases = {
        {{"--runtime", "/nonexistent"},
         "--runtime: no directory /nonexistent",
         "tests=\"3\" failures=\"0\" errors=\"1\" skipped=\"2\""},
        {{"minusnoe"},
         "no program matches &apos;minusnoe&apos;; did you mean minusone?",
         "tests=\"1\" failures=\"0\" errors=\"1\" skipped=\"0\""},
    };
    for (const auto &[arguments, why, counts] : cases) {
        std::vector<std::string> all = {"--junit", junit.string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        EXPECT_EQ(run(all).how_it_ended(), "exit status 2") << why;
        EXPECT_EQ(junit_problems(junit), "") << why;
        std::string xml = qel::read_file(junit);
        expect_contains(xml, {counts, "<error message=\"" + why + "\" type=\"run\"/>"});
        if (counts.find("skipped=\"2\"") != std::string::npos)
            expect_contains(xml,
                            {"name=\"sumassert\" time=\"0.000\">\n      <skipped message=\"not run: " + why});
    }
    // The report is the single entry allowed in the folder, so a temporary file left by any of the
    // runs above would raise the count to 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(output_.path()), fs::directory_iterator()), 1)
        << "only the report";
    // A command line it cannot read leaves the report alone.
    std::string before = qel::read_file(junit);
    // A timeout of 0 is refused while the command line is read. The report must then stay as it
    // was byte for byte, in contrast to the errors above, which replace it.
    EXPECT_EQ(run({"--junit", junit.string(), "--timeout", "0"}).how_it_ended(), "exit status 2");
    EXPECT_EQ(qel::read_file(junit), before);
}

TEST_F(Runner, AReportThatCannotBeWrittenIsExitStatus2) {
    // Writing to /dev/full fails with "No space left on device", and >&- starts the runner with
    // descriptor 1 closed. The second needs its own check, because the next file opened would
    // receive the free number 1 and the report could end up in it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"exec \"$0\" \"$@\" >/dev/full",
         "qelsuite: cannot write the report to standard output: No space left on device\n"},
        {"exec \"$0\" \"$@\" >&-", "qelsuite: standard output is closed: the report cannot be written\n"},
    };
    for (const auto &[script, message] : cases) {
        // A run, a listing and the help text all write to standard output, so each of them must
        // notice the failed write and not exit with 0.
        for (const char *more : {"minusone", "--list", "--help"}) {
            auto result = run_runner_in_shell(script, {"--expected", expected_.string(), more});
            EXPECT_EQ(result.how_it_ended(), "exit status 2") << script << " " << more;
            EXPECT_EQ(result.err, message) << script << " " << more;
        }
    }
}

// Files in place of the runner's inputs that would block it (a FIFO) or give without
// end (a device) are refused by name.
TEST_F(Runner, InputsThatNeverEndAreRefused) {
    fs::path fifo = output_.path() / "fifo";
    // Nothing opens the FIFO for writing, so a plain open for reading would block and hang the
    // test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path expected_stdout = expected_ / "minusone/stdout";
    // An ASSERT returns only from the function it stands in, here the lambda, which must return
    // void for that reason. If mkfifo fails, the failure is recorded and the test goes on to the
    // run.
    auto replace_expected_stdout = [&] {
        fs::remove(expected_stdout);
        ASSERT_EQ(mkfifo(expected_stdout.c_str(), 0600), 0);
    };
    const std::vector<std::tuple<std::vector<std::string>, std::string, std::function<void()>>> cases = {
        {{"--expect-fail", fifo.string()}, "cannot read " + fifo.string() + ": it is a FIFO", [] {}},
        {{"--expect-fail", "/dev/zero"}, "cannot read /dev/zero: it is a character device", [] {}},
        {{"minusone"}, "cannot read " + expected_stdout.string() + ": it is a FIFO", replace_expected_stdout},
    };
    // The preparation runs just before its own case. The one that replaces the expected stdout
    // stands last, because the change stays in the expectations folder for whatever is run
    // afterwards.
    for (const auto &[arguments, message, prepare] : cases) {
        prepare();
        auto result = run(arguments);
        EXPECT_EQ(result.how_it_ended(), "exit status 2") << message;
        EXPECT_EQ(result.err, "qelsuite: " + message + "\n");
    }
}

// Each run starts in a directory of its own: relative paths are taken from where the
// runner was started.
TEST_F(Runner, RelativePathsAreTakenFromTheCallersDirectory) {
    // The wrapper simply becomes the command it is given, so the programs behave as without it.
    // What matters is that ./wrap can be found only from the folder the runner is started in.
    qel::write_file(output_.path() / "wrap", "#!/bin/sh\nexec \"$@\"\n");
    fs::permissions(output_.path() / "wrap", fs::perms::owner_all);
    // The program folder is also given relative to that starting folder. If either path were
    // resolved from a run's own directory, the programs could not be started and the passes below
    // would be missing.
    auto result = run_runner({"--expected", expected_.string(), "--programs",
                              fs::relative(QEL_PROGRAM_DIR, output_.path()).string(), "--wrap", "./wrap"},
                             {.directory = output_.path()});
    EXPECT_EQ(result.how_it_ended(), "exit status 0") << result.err;
    expect_contains(result.out, {"PASS minusone", "PASS sumassert"});
}

// The runner takes no more jobs at once than its descriptors allow, rather than failing
// for want of them; with too few for even one, it says so and leaves nothing behind.
TEST_F(Runner, FewDescriptorsLimitTheJobs) {
    // 40 descriptors are too few for the 17 jobs asked for but enough for some, so the run
    // succeeds with fewer. 12 are too few for a single job.
    const std::vector<std::pair<const char *, const char *>> cases = {{"40", "exit status 0"},
                                                                      {"12", "exit status 2"}};
    for (const auto &[descriptors, ended] : cases) {
        qel::TemporaryDirectory scratch{"scratch"};
        // The limit is set in a shell that then becomes the runner, so it does not touch the test
        // process. TMPDIR points to a fresh folder for each case, which makes anything left behind
        // visible, after the successful run as well as the refused one.
        auto result = run_runner_in_shell(std::string("ulimit -n ") + descriptors + " && exec \"$0\" \"$@\"",
                                          {"--expected", expected_.string(), "-j", "17"},
                                          {{"TMPDIR", scratch.path().string()}});
        EXPECT_EQ(result.how_it_ended(), ended) << descriptors << ": " << result.err;
        if (std::string(ended) != "exit status 0") {
            EXPECT_NE(result.err.find("Too many open files"), std::string::npos) << result.err;
        }
        EXPECT_TRUE(fs::is_empty(scratch.path())) << descriptors << ": a temporary directory was left";
    }
}

// The message ends with the system's reason, whichever it gives.
TEST_F(Runner, ATemporaryDirectoryThatCannotBeMadeSaysWhy) {
    // The two cases fail at different steps: /proc exists but no directory can be made in it,
    // while /nonexistent is already refused as the place for temporary files.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/proc", "qelsuite: cannot make a temporary directory /proc/qelsuite.XXXXXX: "},
        {"/nonexistent",
         "qelsuite: cannot make a temporary directory: the system's temporary directory (TMPDIR) cannot be "
         "used: "},
    };
    for (const auto &[directory, start] : cases) {
        auto result = run_runner_in_shell(
            "exec \"$0\" \"$@\"", {"--expected", expected_.string(), "minusone"}, {{"TMPDIR", directory}});
        EXPECT_EQ(result.how_it_ended(), "exit status 2") << directory;
        EXPECT_TRUE(result.err.starts_with(start)) << result.err;
        // A message made of the start and the final line break alone has start.size() + 1
        // characters, so being longer than that means at least one character of a reason stands
        // between them.
        EXPECT_TRUE(result.err.ends_with("\n") && result.err.size() > start.size() + 1)
            << "a reason: " << result.err;
    }
}

// Runners that keep the same program in one directory at once each leave it whole.
TEST_F(Runner, RunnersSharingAKeepOutputDirectoryLeaveItWhole) {
    break_minusone();
    fs::path kept = output_.path() / "kept";
    // The results get their final size before any thread starts, because each thread holds a
    // reference to its element and a growing vector would move them. Each thread writes only its
    // own element, so no lock is needed, and the results are read after all threads are joined.
    std::vector<qel::ProcessResult> results(6);
    std::vector<std::thread> runners;
    for (auto &result : results)
        runners.emplace_back([&] { result = run({"--keep-output", kept.string(), "--keep-output-all"}); });
    for (auto &runner : runners) runner.join();
    // Status 1 is the ordinary outcome with minusone broken. A runner disturbed by another one in
    // the shared folder would show up as a different status.
    for (const auto &result : results) EXPECT_EQ(result.how_it_ended(), "exit status 1") << result.err;
    EXPECT_EQ(qel::read_file(kept / "minusone/with-file.stdout"), "-1\n");
    EXPECT_EQ(qel::read_file(kept / "sumassert/with-file.result"), std::string(1, '\0'));
    std::string message = qel::read_file(kept / "sumassert/with-file.stderr");
    EXPECT_NE(message, "") << "the failed assertion's message is kept";
    EXPECT_EQ(qel::read_file(kept / "sumassert/with-file.stdout"), "");
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(kept)) names.push_back(entry.path().filename());
    // A directory is listed in no particular order, so the names are sorted before the comparison.
    // An entry with any other name, such as a half-made copy, makes it fail.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"minusone", "sumassert"})) << "nothing half made is left";
}

TEST_F(Runner, ShowsEachProgramsTimeWhenVerbose) {
    auto result = run({"-v"});
    // In this regex syntax a dot does not match a line break, so the time, with exactly two
    // decimals, must stand at the end of the same line as the program's name.
    EXPECT_TRUE(std::regex_search(result.out, std::regex("PASS minusone .* \\([0-9]+\\.[0-9]{2} s\\)\n")))
        << result.out;
}

// The whole suite, with a failure among the programs, one at a time and four at a time.
TEST(ParallelRuns, GiveTheSameReportAndJunitAsOneAtATime) {
    qel::TemporaryDirectory output{"parallel"};
    // Runs the suite with the given number of jobs and returns the result with its report. The job
    // count is part of the file name, giving junit-1 and junit-4, so the second run does not
    // overwrite the first.
    auto run_with = [&](const char *jobs) {
        fs::path junit = output.path() / (std::string("junit-") + jobs);
        auto result = run_runner({"--runtime", QEL_INDEPENDENT_VARIANTS_DIR "/independent-printint-unsigned",
                                  "-j", jobs, "--junit", junit.string()});
        // Times differ from run to run, so they are blanked before the comparison: time="0.12"
        // becomes time="". Everything else in the report has to match exactly.
        std::string xml =
            std::regex_replace(qel::read_file(junit), std::regex("time=\"[0-9.]*\""), "time=\"\"");
        return std::make_pair(result, xml);
    };
    auto [one, one_xml] = run_with("1");
    auto [four, four_xml] = run_with("4");
    EXPECT_EQ(one.how_it_ended(), "exit status 1");
    EXPECT_NE(one.out.find("24 passed, 1 failed"), std::string::npos) << one.out;
    // With four jobs the programs may finish in any order, so equal text means the report follows
    // a fixed order and not the order of finishing.
    EXPECT_EQ(four.out, one.out);
    EXPECT_EQ(four_xml, one_xml);
    EXPECT_EQ(one.out.find('\r'), std::string::npos) << "no progress on a pipe";
}

}  // namespace
