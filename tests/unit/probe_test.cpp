// qelprobe: the classes its rules give; a weak text library found out in each way it
// fails, also when it speaks or exits at load; a faulty remainder and a readline that
// cuts long lines found wrong; our runtime clean on every case; the baseline; the JUnit
// report, whole or not at all; and the runs it refuses (a runtime that cannot serve, a
// baseline that cannot be read).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <thread>

#include "baseline.h"
#include "call_protocol.h"
#include "classify.h"
#include "file_bytes.h"
#include "launch.h"
#include "process.h"
#include "temporary_directory.h"
#include "xml_text.h"

namespace fs = std::filesystem;

namespace {

using qel::Verdict;

// The table's cases share these fields, so the expected texts can be written out: "earlier " is
// what stdout must hold from before the call, and an empty list of answers means that the contract
// names no right one.
qel::ProbeCase case_of(qel::Contract contract, std::vector<std::string> answers = {}) {
    return {"op.case", "op", "1", "meaning", "earlier ", contract, std::move(answers)};
}

// Output before the marker came while the libraries loaded and is left out of the judgement: with
// "loaded\n", the marker and then "bad\n" on stderr, the message is "bad".
const std::string marker = probe_protocol::stream_marker;
// The record grows by a line at each stage, so it tells how far the run got: no record is a run
// ended at load, this line alone one ended before the call, and the next string one ended inside
// it.
const std::string starting = "started\n";
const std::string calling = "started\ncalling\n";
// The whole record of a call that returned. The line end matters: a returned line without it is
// taken as cut short, and the run as ended in the call.
std::string came_back(const std::string &returned) { return calling + returned + "\n"; }

// The streams are taken as given, without markers, for rows where the run ended before it could
// write them or where a banner stands in front of them.
qel::ProcessResult exited(int status, std::string out, std::string err) {
    qel::ProcessResult run;
    run.ending = qel::RunEnd::exited_with(status);
    run.out = std::move(out);
    run.err = std::move(err);
    return run;
}

// A signal is an ending of its own kind, not an exit status, and which signal it was counts:
// SIGABRT is a deliberate end, SIGSEGV a crash.
qel::ProcessResult killed(int signal, std::string out, std::string err) {
    qel::ProcessResult run;
    run.ending = qel::RunEnd::killed_by(signal);
    run.out = std::move(out);
    run.err = std::move(err);
    return run;
}

// A run whose streams hold the markers first, as qelprobe-call's do once it started.
qel::ProcessResult exited_after_markers(int status, const std::string &out, const std::string &err) {
    return exited(status, marker + out, marker + err);
}

// For signals during the call or after it; a signal at load or while the runtime starts is built
// with killed, whose streams hold no marker.
qel::ProcessResult killed_after_markers(int signal, const std::string &out, const std::string &err) {
    return killed(signal, marker + out, marker + err);
}

// The rows give a case, a record and a run made by hand, so endings that are hard to bring about
// are judged without starting a process. The class and the sentence for the report are both
// compared, so a changed wording fails here as a changed class does.
TEST(ProbeClassification, FollowsTheContractHowFarTheRunGotAndHowItEnded) {
    // This run has no output, neither a marker nor "earlier ", and is still expected to be hung:
    // the time limit counts before lost output does. Its 1500 ms must read "1.5 s".
    qel::ProcessResult timed_out;
    timed_out.ending = qel::RunEnd::timed_out_after(std::chrono::milliseconds(1500));
    // Built as an ordinary ending to get its streams, then given the limit as its ending. 1 << 20
    // bytes must read "1 MiB", and the 4096 below "4 KiB".
    qel::ProcessResult stdout_over = exited_after_markers(0, "earlier ", "");
    stdout_over.ending = qel::RunEnd::stdout_over(1 << 20);
    qel::ProcessResult stderr_over = killed_after_markers(SIGKILL, "earlier ", "");
    stderr_over.ending = qel::RunEnd::stderr_over(4096);
    const std::string message_at_the_cut(120, 'm');  // shown whole; one byte more is cut
    // The sentence quotes the SUMMARY line and not the first line of stderr, as it would for a
    // runtime's own message; the text holds both lines, so the choice shows.
    const std::string asan =
        "==1==ERROR: AddressSanitizer: SEGV\nSUMMARY: AddressSanitizer: SEGV on unknown address\n";
    // The contracts differ in what a return means. Under outside it is accepted, unless it is a
    // listed answer; within allows a listed answer and nothing else; open_end allows that or a
    // failure with a message; ends_run allows no return at all.
    const qel::ProbeCase outside = case_of(qel::Contract::outside);
    const qel::ProbeCase outside_answered = case_of(qel::Contract::outside, {"returned 0"});
    const qel::ProbeCase within = case_of(qel::Contract::within, {"returned 1"});
    // Either answer is right here. The row that uses this case returns the second one, so a
    // comparison with the first answer alone would call it wrong.
    const qel::ProbeCase two_answers =
        case_of(qel::Contract::within, {"returned the string \"line\"", "returned the string \"line\\x0d\""});
    const qel::ProbeCase open_end = case_of(qel::Contract::open_end, {"returned the string \"last\""});
    const qel::ProbeCase ends_run = case_of(qel::Contract::ends_run);
    // probe refers to one of the cases above, which must therefore outlive the table. The rows are
    // filled by position, so a field added here has to be added to them in the same place.
    struct Case {
        const char *what;
        const qel::ProbeCase &probe;
        std::optional<std::string> record;  // none: no record file
        qel::ProcessResult run;
        Verdict verdict;
        std::string what_happened;
    };
    // Some rows fix which sign wins when several are present. A time or size limit gives hung even
    // after a right answer. A fault or a sanitizer's summary gives crashed, also when the call had
    // returned or the earlier output is gone. Only then does lost output count, ahead of a failure
    // that would be clean. To be clean, a failure needs a nonzero status or SIGABRT, a message,
    // and "earlier " still on stdout.
    const Case cases[] = {
        // Out of the contract: how the call failed, if it did.
        {"message on stderr", outside, calling, exited_after_markers(70, "earlier ", "bad index\n"),
         Verdict::clean, "exit status 70: bad index"},
        {"message on stdout", outside, calling, exited_after_markers(4, "earlier abort: no\n", ""),
         Verdict::clean, "exit status 4: abort: no"},
        {"deliberate abort", outside, calling, killed_after_markers(SIGABRT, "earlier ", "stop\n"),
         Verdict::clean, "killed by signal 6 (Aborted): stop"},
        {"came back", outside, came_back("returned 7"), exited_after_markers(0, "earlier ", ""),
         Verdict::accepted, "returned 7"},
        {"came back, then failed", outside, came_back("returned 7"),
         exited_after_markers(70, "earlier ", "x\n"), Verdict::accepted, "returned 7, then exit status 70"},
        {"status 0 inside the call", outside, calling, exited_after_markers(0, "earlier ", ""),
         Verdict::accepted, "exit status 0 during the call"},
        {"fault", outside, calling, killed_after_markers(SIGSEGV, "", ""), Verdict::crashed,
         "killed by signal 11 (Segmentation fault)"},
        {"sanitizer's report", outside, calling, exited_after_markers(1, "earlier ", asan), Verdict::crashed,
         "SUMMARY: AddressSanitizer: SEGV on unknown address"},
        {"time limit", outside, calling, timed_out, Verdict::hung, "timed out after 1.5 s"},
        {"stdout without bound, though it came back", within, came_back("returned 1"), stdout_over,
         Verdict::hung, "stdout exceeds 1 MiB"},
        {"stderr without bound", outside, calling, stderr_over, Verdict::hung, "stderr exceeds 4 KiB"},
        // The message's first line, cut only past its 120th byte.
        {"a message of exactly the bytes shown", outside, calling,
         exited_after_markers(70, "earlier ", message_at_the_cut + "\nsecond line\n"), Verdict::clean,
         "exit status 70: " + message_at_the_cut},
        {"a message one byte longer", outside, calling,
         exited_after_markers(70, "earlier ", message_at_the_cut + "x\n"), Verdict::clean,
         "exit status 70: " + message_at_the_cut + "..."},
        // A sanitizer's summary is a line of its own that names a sanitizer.
        {"a summary inside a line is the runtime's message", outside, calling,
         exited_after_markers(70, "earlier ", "bad: SUMMARY: AddressSanitizer: x\n"), Verdict::clean,
         "exit status 70: bad: SUMMARY: AddressSanitizer: x"},
        {"a summary of no sanitizer", outside, calling,
         exited_after_markers(70, "earlier ", "SUMMARY: 2 cases failed\n"), Verdict::clean,
         "exit status 70: SUMMARY: 2 cases failed"},
        {"a summary on its own line after one inside a line", outside, calling,
         exited_after_markers(70, "earlier ", "bad: SUMMARY: x\nSUMMARY: AddressSanitizer: y\n"),
         Verdict::crashed, "SUMMARY: AddressSanitizer: y"},
        {"a sanitizer's report at load, first on stderr", within, std::nullopt,
         exited(1, "", "SUMMARY: UndefinedBehaviorSanitizer: z\n"), Verdict::crashed,
         "SUMMARY: UndefinedBehaviorSanitizer: z at load, before main"},
        {"earlier output gone", outside, calling, exited_after_markers(3, "", "bad\n"), Verdict::lost_output,
         "exit status 3; printed before, \"earlier \", but stdout holds \"\""},
        {"no message", outside, calling, exited_after_markers(3, "earlier ", ""), Verdict::lost_output,
         "exit status 3 without a message"},
        // The runtime's message escaped: nothing of it reaches the terminal but text.
        {"a message with terminal escapes", outside, calling,
         exited_after_markers(70, "earlier ", "\x1b[2Jbad\rindex\x07\n"), Verdict::clean,
         "exit status 70: \\x1b[2Jbad\\rindex\\x07"},
        {"a message on stdout, not UTF-8", outside, calling, exited_after_markers(4, "earlier no\xff\n", ""),
         Verdict::clean, "exit status 4: no\\xff"},
        {"within: a message with a backslash", within, calling,
         exited_after_markers(3, "earlier ", "C:\\x\x1b\n"), Verdict::wrong,
         "exit status 3 during the call: C:\\\\x\\x1b; right: returned 1"},
        // Out of the contract, with an answer a correct runtime may give.
        {"the right answer", outside_answered, came_back("returned 0"),
         exited_after_markers(0, "earlier ", ""), Verdict::clean, "returned 0, the right answer"},
        {"another answer", outside_answered, came_back("returned 1"), exited_after_markers(0, "earlier ", ""),
         Verdict::accepted, "returned 1"},
        {"the right answer, then a crash", outside_answered, came_back("returned 0"),
         killed_after_markers(SIGSEGV, "earlier ", ""), Verdict::crashed,
         "returned 0, then killed by signal 11 (Segmentation fault)"},
        {"the right answer, then a sanitizer's report", outside_answered, came_back("returned 0"),
         exited_after_markers(1, "earlier ", asan), Verdict::crashed,
         "returned 0, then SUMMARY: AddressSanitizer: SEGV on unknown address"},
        {"the right answer, then a failure", outside_answered, came_back("returned 0"),
         exited_after_markers(70, "earlier ", "cleanup failed\n"), Verdict::wrong,
         "returned 0, the right answer, then exit status 70"},
        // Within the contract: the right answer, and nothing else.
        {"within: the right answer", within, came_back("returned 1"), exited_after_markers(0, "earlier ", ""),
         Verdict::clean, "returned 1, the right answer"},
        {"within: another answer", within, came_back("returned -1"), exited_after_markers(0, "earlier ", ""),
         Verdict::wrong, "returned -1; right: returned 1"},
        {"within: failed", within, calling, exited_after_markers(3, "earlier ", "qelrt: no\n"),
         Verdict::wrong, "exit status 3 during the call: qelrt: no; right: returned 1"},
        {"within: aborted", within, calling, killed_after_markers(SIGABRT, "earlier ", ""), Verdict::wrong,
         "killed by signal 6 (Aborted) during the call; right: returned 1"},
        {"within: status 0 inside the call", within, calling, exited_after_markers(0, "earlier ", ""),
         Verdict::wrong, "exit status 0 during the call"},
        {"within: a crash", within, calling, killed_after_markers(SIGSEGV, "earlier ", ""), Verdict::crashed,
         "killed by signal 11 (Segmentation fault)"},
        {"within: the second right answer", two_answers, came_back("returned the string \"line\\x0d\""),
         exited_after_markers(0, "earlier ", ""), Verdict::clean,
         "returned the string \"line\\x0d\", the right answer"},
        // Open at the end: failing is right, an answer must be the right one.
        {"open end: failed with a message", open_end, calling,
         exited_after_markers(70, "earlier ", "end of input\n"), Verdict::clean,
         "exit status 70: end of input"},
        {"open end: another answer", open_end, came_back("returned the string \"las\""),
         exited_after_markers(0, "earlier ", ""), Verdict::wrong,
         "returned the string \"las\"; right: returned the string \"last\""},
        // A call that must end the run: failing is right, with a message and what was printed kept.
        {"ends the run: failed with a message", ends_run, calling,
         exited_after_markers(72, "earlier ", "error: m\n"), Verdict::clean, "exit status 72: error: m"},
        {"ends the run: aborted", ends_run, calling, killed_after_markers(SIGABRT, "earlier ", "m\n"),
         Verdict::clean, "killed by signal 6 (Aborted): m"},
        {"ends the run: returned", ends_run, came_back("returned"), exited_after_markers(0, "earlier ", ""),
         Verdict::wrong, "returned; it must end the run"},
        {"ends the run: returned, then the program failed", ends_run, came_back("returned"),
         exited_after_markers(1, "earlier ", "m\n"), Verdict::wrong, "returned; it must end the run"},
        {"ends the run: status 0 inside the call", ends_run, calling, exited_after_markers(0, "earlier ", ""),
         Verdict::wrong, "exit status 0 during the call"},
        {"ends the run: earlier output gone", ends_run, calling, exited_after_markers(72, "", "m\n"),
         Verdict::lost_output, "exit status 72; printed before, \"earlier \", but stdout holds \"\""},
        // What the libraries did while they loaded is not the call's.
        {"a banner at load, then a message", outside, calling,
         exited(70, "banner\n" + marker + "earlier ", "loaded\n" + marker + "bad\n"), Verdict::clean,
         "exit status 70: bad"},
        {"a banner at load, then no message", outside, calling,
         exited(3, "banner\n" + marker + "earlier ", "loaded\n" + marker), Verdict::lost_output,
         "exit status 3 without a message"},
        {"exit at load", outside, std::nullopt, exited(0, "", "not licensed\n"), Verdict::wrong,
         "exit status 0 at load, before main: not licensed"},
        {"signal at load", within, std::nullopt, killed(SIGSEGV, "", ""), Verdict::crashed,
         "killed by signal 11 (Segmentation fault) at load, before main"},
        {"failed starting the runtime", outside, starting, exited(3, "", "qelrt: cannot start\n"),
         Verdict::wrong, "exit status 3 before the call: qelrt: cannot start"},
        {"failed starting the runtime, saying so on stdout", outside, starting,
         exited(3, "qelrt: no memory\n", ""), Verdict::wrong,
         "exit status 3 before the call: qelrt: no memory"},
        {"crashed starting the runtime", within, starting, killed(SIGSEGV, "", ""), Verdict::crashed,
         "killed by signal 11 (Segmentation fault) before the call"},
        {"the started line cut short", outside, std::string("start"), exited(3, "", "gone\n"), Verdict::wrong,
         "exit status 3 at load, before main: gone"},
        {"the calling line cut short", outside, std::string("started\ncall"), exited(3, "", "gone\n"),
         Verdict::wrong, "exit status 3 before the call: gone"},
        {"a record of another protocol", outside, std::string("begun\ncalling\nreturned 7\n"),
         exited(0, "", ""), Verdict::wrong, "exit status 0 at load, before main"},
        {"a returned line cut short", outside, calling + "returned 7",
         killed_after_markers(SIGSEGV, "earlier ", ""), Verdict::crashed,
         "killed by signal 11 (Segmentation fault)"},
    };
    for (const Case &each : cases) {
        // Names the row in a failure's output; without it the checks below would look the same for
        // each row.
        SCOPED_TRACE(each.what);
        // The record tells how far the call got, the run how it ended and what it printed, and
        // classify needs both. It is found without qel:: through the namespace of its arguments,
        // as verdict_name is.
        qel::ProbeResult result =
            classify(each.probe, qel::read_call_record(each.record, each.run), each.run);
        // Compared by name, so that a failure shows the two classes in words.
        EXPECT_STREQ(verdict_name(result.verdict), verdict_name(each.verdict));
        EXPECT_EQ(result.what_happened, each.what_happened);
    }
}

// A baseline's lines: blanks around and between a name and its class, a class of two
// words, comments and blank lines, a last line without a line end, a file of exactly
// the size allowed; and each line that cannot be read, named by its number.
TEST(ProbeBaseline, ReadsACaseAndItsClassALineAndNamesTheLineItCannotRead) {
    qel::TemporaryDirectory scratch("baseline");
    struct Case {
        const char *what;
        std::string text;
        std::map<std::string, Verdict> classes;
        std::string error;  // after "FILE:"; empty when the file is read
    };
    // The file comes to 1048576 bytes: 8 for "a clean\n", 1048567 for this comment and 1 for its
    // line end. One byte more is refused, as the file big shows in
    // RefusesRunsItCannotMakeBeforeRunningAnyCase.
    const std::string padding((1 << 20) - std::string("a clean\n").size() - 1, '#');
    const Case cases[] = {
        {"one line", "a clean\n", {{"a", Verdict::clean}}, ""},
        {"blanks around and between", " \ta \t wrong \r\n", {{"a", Verdict::wrong}}, ""},
        {"a class of two words",
         "a lost output\nb  lost output\n",
         {{"a", Verdict::lost_output}, {"b", Verdict::lost_output}},
         ""},
        {"comments, blank lines and no last line end",
         "# a wrong\n\n  # indented\n \t\nb hung",
         {{"b", Verdict::hung}},
         ""},
        {"every class",
         "a clean\nb wrong\nc accepted\nd crashed\ne hung\n",
         {{"a", Verdict::clean},
          {"b", Verdict::wrong},
          {"c", Verdict::accepted},
          {"d", Verdict::crashed},
          {"e", Verdict::hung}},
         ""},
        {"nothing", "", {}, ""},
        {"exactly the size allowed", "a clean\n" + padding + "\n", {{"a", Verdict::clean}}, ""},
        {"a name alone", "a clean\n\n# x\nb\n", {}, ":4: expected a case and its class"},
        {"a class of the suite, not the probe", "a PASS\n", {}, ":1: expected a case and its class"},
        {"a class in other letters", "a Clean\n", {}, ":1: expected a case and its class"},
        {"a word after the class", "a clean now\n", {}, ":1: expected a case and its class"},
        {"a name listed twice, the second time with its own class",
         "a clean\nb clean\na wrong\n",
         {},
         ":3: a is listed twice"},
        {"a NUL byte in a comment", std::string("a clean\n#\0\n", 11), {}, ":2: a NUL byte"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.what);
        fs::path file = scratch.path() / "baseline";
        // The rows share one path, so each has to replace the text of the row before it whole.
        qel::write_file(file, each.text);
        // Both mistakes are caught. A file that is read but should be refused fails the first
        // check after the read, since its error is not empty; a file that is refused but should be
        // read fails the first check in the handler.
        try {
            qel::Baseline baseline = qel::read_baseline(file);
            EXPECT_EQ(each.error, "") << "read";
            EXPECT_EQ(baseline.source, file.string());
            EXPECT_EQ(baseline.kind, "baseline");
            EXPECT_EQ(baseline.classes, each.classes);
        } catch (const qel::BaselineError &error) {
            EXPECT_NE(each.error, "") << error.what();
            // rfind from position 0 looks at the start alone, so the message must begin with the
            // path and, for example, ":3: a is listed twice"; what follows is free.
            EXPECT_EQ(std::string(error.what()).rfind(file.string() + each.error, 0), 0u) << error.what();
        }
    }
}

// Against a baseline a case passes when its class is the baseline's, whatever it is;
// without one (or a case the baseline lacks), when it is clean.
TEST(ProbeBaseline, ACaseStandsByItsClassInTheBaselineOrElseByBeingClean) {
    // known_finding marks a class that is as expected but not clean. It does not go together with
    // fails, which is how a run can pass with findings that were there before. Without an expected
    // class a finding cannot be known.
    struct Case {
        std::optional<Verdict> expected;
        Verdict verdict;
        bool fails, known_finding;
        const char *change;
    };
    // An improvement fails too, as the baseline no longer tells the truth. The word depends on
    // where clean stands: away from clean is a regression, to clean an improvement, between two
    // other classes a change, and a finding without an expected class is new.
    const Case cases[] = {
        {std::nullopt, Verdict::clean, false, false, ""},
        {std::nullopt, Verdict::accepted, true, false, "new"},
        {std::nullopt, Verdict::lost_output, true, false, "new"},
        {Verdict::clean, Verdict::clean, false, false, ""},
        {Verdict::clean, Verdict::wrong, true, false, "regression"},
        {Verdict::crashed, Verdict::clean, true, false, "improvement"},
        {Verdict::crashed, Verdict::hung, true, false, "change"},
        {Verdict::crashed, Verdict::crashed, false, true, ""},
        {Verdict::accepted, Verdict::accepted, false, true, ""},
    };
    for (const Case &each : cases) {
        // The three answers below come from this pair: the class expected, if there is one, and
        // the class found.
        qel::Standing standing{each.expected, each.verdict};
        SCOPED_TRACE(std::string(each.expected ? verdict_name(*each.expected) : "none") + " then " +
                     verdict_name(each.verdict));
        EXPECT_EQ(standing.fails(), each.fails);
        EXPECT_EQ(standing.known_finding(), each.known_finding);
        EXPECT_STREQ(standing.change(), each.change);
    }
}

// The baseline functions tell cases apart by name, so the name is what varies; the contract has no
// part in it, as the results are given by hand.
qel::ProbeCase named(const char *name) {
    qel::ProbeCase probe = case_of(qel::Contract::outside);
    probe.name = name;
    return probe;
}

// The baseline written for a run reads back to the run's classes, its names aligned on
// the longest; the comparison counts what differs, in the singular for one, names only
// the cases that differ, and says how to renew only after an improvement.
TEST(ProbeBaseline, IsWrittenAlignedReadBackWholeAndComparedCaseByCase) {
    qel::TemporaryDirectory scratch("baseline");
    // The names differ in length to show the alignment: long.name has 9 characters and two blanks
    // follow it, so each class begins in column 12, and "a" is followed by ten blanks.
    const std::vector<qel::ProbeCase> cases = {named("a"), named("long.name"), named("mid.one")};
    const std::vector<qel::ProbeResult> results = {
        {Verdict::lost_output, ""}, {Verdict::clean, ""}, {Verdict::crashed, ""}};
    std::string text = qel::baseline_text(cases, results);
    // The first line is passed over here. That it does not disturb a reader shows below, where the
    // file reads back to exactly the three classes.
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "a          lost output\nlong.name  clean\nmid.one    crashed\n");
    fs::path file = scratch.path() / "written";
    qel::write_file(file, text);
    qel::Baseline baseline = qel::read_baseline(file);
    EXPECT_EQ(baseline.classes, (std::map<std::string, Verdict>{{"a", Verdict::lost_output},
                                                                {"long.name", Verdict::clean},
                                                                {"mid.one", Verdict::crashed}}));

    // The report quotes this command after an improvement. It is set before the regression is
    // reported as well, so that report has to leave it out of its own accord.
    baseline.renew_command = "qelprobe --write-baseline b";
    // long.name alone goes from clean to wrong. The other two keep their classes, findings though
    // they are, and must not be named.
    const std::vector<qel::ProbeResult> later = {
        {Verdict::lost_output, ""}, {Verdict::wrong, ""}, {Verdict::crashed, ""}};
    std::vector<qel::Standing> one_regression = qel::standings(&baseline, cases, later);
    EXPECT_EQ(qel::baseline_report(baseline, cases, one_regression, cases),
              "baseline " + file.string() +
                  ": 1 case differs\n  regression  long.name  wrong, clean in the baseline\n");
    // Now a goes from lost output to clean, while long.name is back at its old class: one
    // improvement, so the command set above is expected as the last line.
    const std::vector<qel::ProbeResult> improved = {
        {Verdict::clean, ""}, {Verdict::clean, ""}, {Verdict::crashed, ""}};
    EXPECT_EQ(qel::baseline_report(baseline, cases, qel::standings(&baseline, cases, improved), cases),
              "baseline " + file.string() +
                  ": 1 case differs\n  improvement a          clean, lost output in the baseline\n"
                  "  renew the baseline with: qelprobe --write-baseline b\n");
    std::vector<qel::Standing> unchanged = qel::standings(&baseline, cases, results);
    EXPECT_EQ(qel::baseline_report(baseline, cases, unchanged, cases),
              "baseline " + file.string() + ": every class as in the baseline\n");
    // A null baseline stands for none. A case then fails unless it is clean, which makes it the
    // first and the third here.
    std::vector<qel::Standing> without = qel::standings(nullptr, cases, results);
    EXPECT_TRUE(without[0].fails() && !without[1].fails() && without[2].fails());
}

// A sanitized build's fault handler would turn the weak library's crash into a report.
qel::ProcessResult run_probe(std::vector<std::string> arguments) {
    // The 60 seconds bound the probe as a whole and end one that hangs itself. They must stay well
    // above the --timeout of 1 or 2 seconds that tests give for a hanging case.
    return launch(QEL_PROBE, std::move(arguments),
                  {.environment = {without_sanitizer_fault_handler()}, .timeout = std::chrono::seconds(60)});
}

// The first list is taken by value and the copy returned, so a caller's list can be used again, as
// weak is in ABaselineItWroteMakesTheSameRunPass.
std::vector<std::string> with(std::vector<std::string> arguments, const std::vector<std::string> &more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// One case for each way the weak library fails, and one that our libqelrt answers.
const std::vector<std::string> weak_cases = {
    "string_length.null",       "char_chr.code-300",          "string_join.null-left",
    "string_to_chararray.null", "string_from_chararray.null", "qel_array_sub.index-count",
};

// start has to stand at the beginning of a line, the text's first or one after a line end. When
// its own last byte is a line end, it has to match the line whole.
bool has_line(const std::string &text, const std::string &start) {
    return text.starts_with(start) || text.find("\n" + start) != std::string::npos;
}

// The line of text that begins with start, or "".
std::string line_starting(const std::string &text, const std::string &start) {
    // A match after the first line is found at the line end before it, which the increment steps
    // over. On a last line without a line end the second find gives npos, a count so large that
    // substr stops at the end of the text.
    std::size_t at = text.starts_with(start) ? 0 : text.find("\n" + start);
    if (at == std::string::npos) return "";
    if (at > 0) ++at;
    return text.substr(at, text.find('\n', at) - at);
}

// EXPECT lets the loop go on, so one run names all the parts that are not there, and not just the
// first.
void expect_contains(const std::string &text, const std::vector<std::string> &parts) {
    for (const std::string &part : parts)
        EXPECT_NE(text.find(part), std::string::npos) << "missing " << part << " in\n" << text;
}

// A case's line in the report, by its class and name, and a part of what it says.
struct Found {
    const char *line_start;  // "  wrong       qel_imod.plus-by-minus "
    const char *what_happened;
};

void expect_case_lines(const std::string &report, std::span<const Found> found) {
    for (const Found &each : found) {
        // The blank that ends line_start keeps a name from matching a longer one that begins with
        // it. A case without a line gives "", in which what_happened is not found, so a lost line
        // fails as well.
        std::string line = line_starting(report, each.line_start);
        EXPECT_NE(line.find(each.what_happened), std::string::npos) << each.line_start << "\nin:\n" << report;
    }
}

// xmllint's verdict on a JUnit file against the schema the install test reads the
// runner's report with.
void expect_valid_junit(const fs::path &file) {
    // GTEST_SKIP returns from this helper, not from the test that called it. The test goes on to
    // its other checks and is reported as skipped unless one of them failed.
    if (std::string(QEL_XMLLINT).empty()) GTEST_SKIP() << "xmllint is not installed";
    EXPECT_EQ(schema_problems(QEL_XMLLINT, QEL_JUNIT_SCHEMA, file), "") << qel::read_file(file);
}

std::string probe_fixture(const char *directory) {
    return std::string(QEL_PROBE_FIXTURES_DIR) + "/" + directory;
}

// The weak library's faults, each in its class, whether or not it speaks when it loads.
TEST(Qelprobe, FindsEachWayAWeakLibraryFailsWhateverItPrintsAtLoad) {
    // One table serves both libraries: what the second prints while it loads must change neither a
    // class nor a sentence.
    for (const char *directory : {"weak-runtime", "speaking-runtime"}) {
        SCOPED_TRACE(directory);
        qel::TemporaryDirectory scratch("probe");
        fs::path junit = scratch.path() / "probe.xml";
        // The limit of 2 seconds is what ends string_from_chararray.null, and its line must quote
        // it. With three jobs the cases may end in another order than they began, so the lines are
        // looked up by name.
        qel::ProcessResult run = run_probe(with(
            {"--runtime", probe_fixture(directory), "--timeout", "2", "-j", "3", "--junit", junit.string()},
            weak_cases));
        // Status 1 means that the probe ran and found something; a run that it cannot make ends
        // with 2.
        EXPECT_EQ(run.how_it_ended(), "exit status 1") << run.err;
        const Found found[] = {
            {"  crashed     string_length.null ", "null string: killed by signal 11 (Segmentation fault)"},
            {"  accepted    char_chr.code-300 ", "code past a byte: returned the char 44"},
            {"  accepted    string_join.null-left ", "on the left: exit status 0 during the call"},
            {"  lost output string_to_chararray.null ",
             "exit status 9; printed before, \"earlier output \", but stdout holds \"\""},
            {"  hung        string_from_chararray.null ", "null array: timed out after 2 s"},
            {"  clean       qel_array_sub.index-count ", "index equal to the count: exit status "},
        };
        expect_case_lines(run.out, found);
        // The row's columns stand in the order of the line checked next: 1 clean, 0 wrong, 2
        // accepted, 1 crashed, 1 hung and 1 lost output, six in all.
        EXPECT_TRUE(
            has_line(run.out, "all                        1      0         2        1     1            1\n"))
            << run.out;
        EXPECT_TRUE(has_line(run.out, "1 clean, 0 wrong, 2 accepted, 1 crashed, 1 hung, 1 lost output\n"))
            << run.out;
        std::string xml = qel::read_file(junit);
        // Without a baseline the five cases that are not clean are failures, whatever their class,
        // and the class becomes the failure's type. Times vary from run to run, so the parts stop
        // where a time begins.
        expect_contains(
            xml,
            {"<testsuites tests=\"6\" failures=\"5\">",
             "<testsuite name=\"qelprobe\" tests=\"6\" failures=\"5\" errors=\"0\" skipped=\"0\" time=\"",
             "<testcase classname=\"qelprobe.char_chr\" name=\"char_chr.code-300\" time=\"",
             "<failure message=\"accepted: returned the char 44\" type=\"accepted\">"});
        expect_valid_junit(junit);
    }
}

// The JSON report, read back by python3's parser: each case's class and whether it fails, and the totals.
TEST(Qelprobe, WritesTheResultsAsJsonThatAParserReadsBack) {
    qel::TemporaryDirectory scratch("probe");
    fs::path json = scratch.path() / "probe.json";
    qel::ProcessResult run = run_probe(with(
        {"--runtime", probe_fixture("weak-runtime"), "--timeout", "2", "-j", "3", "--json", json.string()},
        weak_cases));
    EXPECT_EQ(run.how_it_ended(), "exit status 1") << run.err;
    // The script sorts by name, so the order in which the report lists its cases does not matter,
    // and it prints "-" for a case without findings. None in its output is a JSON null, as no
    // baseline was given.
    const char *script = R"(import json, sys
with open(sys.argv[1], encoding='utf-8') as f:
    d = json.load(f)
for c in sorted(d['cases'], key=lambda c: c['name']):
    found = ','.join(x['what'] + ':' + x['actual'] for x in c['findings'])
    print(c['name'], c['group'], c['verdict'], 'fails' if c['fails'] else 'ok', c['baseline'], found or '-')
print('totals', ' '.join(k + '=' + str(v) for k, v in d['totals'].items()))
print('fails' if d['fails'] else 'ok', 'runtime' if d['properties']['runtime'] else 'no runtime', d['not_run'])
)";
    // With -c, the argument after the script is sys.argv[1], here the report's path.
    qel::ProcessResult read = launch("python3", {"-c", script, json.string()});
    // ASSERT, as the comparison below tells nothing once the parser has failed; its error and the
    // report's text are shown instead.
    ASSERT_EQ(read.how_it_ended(), "exit status 0") << read.err << qel::read_file(json);
    // A line holds the name, the group, the class, whether the case fails, the baseline's class
    // and the finding. The totals add up to six, and no case was left out, so not_run is 0 among
    // the totals and an empty list on the last line.
    EXPECT_EQ(
        read.out,
        "char_chr.code-300 char_chr accepted fails None call:returned the char 44\n"
        "qel_array_sub.index-count qel_array_sub clean ok None -\n"
        "string_from_chararray.null string_from_chararray hung fails None call:timed out after 2 s\n"
        "string_join.null-left string_join accepted fails None call:exit status 0 during the call\n"
        "string_length.null string_length crashed fails None call:killed by signal 11 (Segmentation "
        "fault)\n"
        "string_to_chararray.null string_to_chararray lost output fails None call:exit status 9; printed "
        "before, \"earlier output \", but stdout holds \"\"\n"
        "totals clean=1 wrong=0 accepted=2 crashed=1 hung=1 lost output=1 not_run=0\n"
        "fails runtime []\n");
    // The script prints the findings but not this field, so it is looked for in the file itself.
    EXPECT_NE(qel::read_file(json).find("\"what_happened\": \"returned the char 44\""), std::string::npos);
}

// A probe that cannot run as asked still leaves a JSON report, and it says why.
TEST(Qelprobe, AProbeThatCannotRunSaysWhyInItsJson) {
    qel::TemporaryDirectory scratch("probe");
    fs::path json = scratch.path() / "probe.json";
    // The directory is not created, so the probe has to refuse the run before it has a result to
    // report.
    fs::path missing = scratch.path() / "none";
    qel::ProcessResult run = run_probe({"--runtime", missing.string(), "--json", json.string()});
    EXPECT_EQ(run.how_it_ended(), "exit status 2") << run.err;
    // The refusal still has to be whole JSON: fails is true, the list of cases is empty, and error
    // holds the message without the program's name.
    qel::ProcessResult read =
        launch("python3", {"-c",
                           "import json, sys\nd = json.load(open(sys.argv[1], "
                           "encoding='utf-8'))\nprint(d['fails'], len(d['cases']), d['error'])",
                           json.string()});
    ASSERT_EQ(read.how_it_ended(), "exit status 0") << read.err << qel::read_file(json);
    EXPECT_EQ(read.out, "True 0 --runtime: no directory " + missing.string() + "\n");
}

TEST(Qelprobe, TellsARunEndedAtLoadFromOneEndedInTheCall) {
    // With the weak library string_join.null-left exits with status 0 during the call and is
    // accepted. Here the same status comes at load, before the call is made, so the case is wrong,
    // and the message printed at load is quoted as the reason.
    qel::ProcessResult run = run_probe(
        {"--runtime", probe_fixture("exiting-runtime"), "qel_idiv.plus-by-plus", "string_join.null-left"});
    EXPECT_EQ(run.how_it_ended(), "exit status 1") << run.err;
    const Found found[] = {
        {"  wrong       qel_idiv.plus-by-plus ",
         "exit status 0 at load, before main: weak text: not licensed on this machine"},
        {"  wrong       string_join.null-left ",
         "exit status 0 at load, before main: weak text: not licensed on this machine"},
    };
    expect_case_lines(run.out, found);
}

// A remainder with the divisor's sign, where the dividend's is right: every case whose
// signs differ is wrong, and the rest stay clean.
TEST(Qelprobe, FindsARemainderWithTheDivisorsSignWrong) {
    qel::ProcessResult run = run_probe(
        {"--runtime", QEL_INDEPENDENT_VARIANTS_DIR "/independent-remainder-divisor-sign", "qel_imod.*"});
    EXPECT_EQ(run.how_it_ended(), "exit status 1") << run.err;
    // Where the signs differ, the faulty value is the right one plus the divisor: 7 by -2 leaves
    // 1, and 1 - 2 is -1. The smallest int by the largest leaves -1, and -1 + 2147483647 is
    // 2147483646. A remainder of 0 has no sign to get wrong, so qel_imod.exact stays clean.
    const Found found[] = {
        {"  clean       qel_imod.plus-by-plus ", "returned 1, the right answer"},
        {"  wrong       qel_imod.minus-by-plus ", "a negative dividend: returned 1; right: returned -1"},
        {"  wrong       qel_imod.plus-by-minus ", "a negative divisor: returned -1; right: returned 1"},
        {"  clean       qel_imod.minus-by-minus ", "returned -1, the right answer"},
        {"  wrong       qel_imod.smaller-dividend ", "returned 5; right: returned -2"},
        {"  clean       qel_imod.exact ", "returned 0, the right answer"},
        {"  wrong       qel_imod.min-by-max ", "returned 2147483646; right: returned -1"},
        {"  wrong       qel_imod.max-by-min ", "returned -1; right: returned 2147483647"},
        {"  clean       qel_imod.by-zero ", "exit status 3: qelrt: qel_imod: -7 modulo zero"},
        {"  clean       qel_imod.min-by-minus-one ", "returned 0, the right answer"},
    };
    expect_case_lines(run.out, found);
    // 5 clean and 5 wrong are the ten cases listed above, so the pattern chose no case that the
    // table passes over.
    EXPECT_TRUE(has_line(run.out, "5 clean, 5 wrong, 0 accepted, 0 crashed, 0 hung, 0 lost output\n"))
        << run.out;
}

// The independent runtime's faulty readlines, each found wrong where it fails, and right
// on the lines it reads well.
TEST(Qelprobe, FindsEachFaultyReadlineWrong) {
    // found holds the lines that show the fault and a few that must stay clean; it need not name
    // each readline case that the pattern runs.
    struct Variant {
        const char *directory;
        std::vector<Found> found;
    };
    // The first library hands back 255 bytes of a line of 1048576. The second strips the blanks at
    // both ends but keeps the two in the middle. The third loses a byte on readline.last-line,
    // while the empty line and the one that ends in a CR stay right.
    const Variant variants[] = {
        {"independent-readline-fixed-buffer",
         {{"  wrong       readline.long-line ",
           "returned a string of 255 bytes, unlike the 1048576 expected from byte 255; right: returned a "
           "string of "
           "1048576 bytes, each as expected"},
          {"  clean       readline.blanks ", "the right answer"},
          {"  clean       readline.next-line ", "returned the string \"second\", the right answer"}}},
        {"independent-readline-trims",
         {{"  wrong       readline.blanks ",
           "returned the string \"two  words\"; right: returned the string \"  two  words \""},
          {"  clean       readline.long-line ", "the right answer"}}},
        {"independent-readline-chops-last-byte",
         {{"  wrong       readline.last-line ",
           "returned the string \"las\"; right: returned the string \"last\""},
          {"  clean       readline.empty-line ", "returned the string \"\", the right answer"},
          {"  clean       readline.crlf ", "returned the string \"line\\x0d\", the right answer"}}},
    };
    for (const Variant &variant : variants) {
        SCOPED_TRACE(variant.directory);
        // The compiler joins the macro and "/", two literals, but adding directory needs a
        // std::string on one side, since two C strings cannot be added.
        qel::ProcessResult run = run_probe(
            {"--runtime", std::string(QEL_INDEPENDENT_VARIANTS_DIR "/") + variant.directory, "readline.*"});
        EXPECT_EQ(run.how_it_ended(), "exit status 1") << run.err;
        expect_case_lines(run.out, variant.found);
    }
}

// Faults that no single call shows: storage a later call reuses, blocks after odd-sized
// ones unaligned, and an ending that returns or reports success.  Each variant is found
// wrong where it fails, and its other cases of the kind stay clean.
TEST(Qelprobe, FindsFaultsOfStorageKeptAndOfEndingsWrong) {
    // The variants break different operations, so each brings the patterns that show its fault,
    // next to the lines expected from them.
    struct Variant {
        const char *directory;
        std::vector<std::string> cases;
        std::vector<Found> found;
    };
    // A kept string is read again after later calls. With one buffer for all lines the first and
    // the second both come to hold "third", and a joined "abcd" turns into the text of a later
    // join. Cases that look at a single result stay clean with the same libraries, as
    // readline.next-line and string_join.joined show.
    const Variant variants[] = {
        {"independent-readline-one-buffer",
         {"readline.*-kept", "readline.next-line"},
         {{"  wrong       readline.first-line-kept ",
           "returned the string \"third\"; right: returned the string \"first\""},
          {"  wrong       readline.second-line-kept ",
           "returned the string \"third\"; right: returned the string \"second\""},
          {"  clean       readline.next-line ", "the right answer"}}},
        {"independent-join-one-buffer",
         {"string_join.*"},
         {{"  wrong       string_join.first-kept ",
           "returned the string \"ijkl\"; right: returned the string \"abcd\""},
          {"  wrong       string_join.inner-kept ",
           "returned the string \"ghij\"; right: returned the string \"abcd\""},
          {"  wrong       string_join.join-of-join-kept ",
           "returned the string \"ghij\"; right: returned the string \"abcdef\""},
          {"  clean       string_join.joined ", "the right answer"}}},
        {"independent-alloc-unaligned",
         {"*.after-odd-sizes", "qel_alloc.two-records"},
         {{"  wrong       qel_alloc.after-odd-sizes ", "returned 3; right: returned 0"},
          {"  clean       qel_array_alloc.after-odd-sizes ", "returned 0, the right answer"},
          {"  clean       qel_alloc.two-records ", "the right answer"}}},
        {"independent-error-returns",
         {"qel_error.message", "qel_abort.message"},
         {{"  wrong       qel_error.message ", "returned; it must end the run"},
          {"  clean       qel_abort.message ", "exit status 4: probe: assert failed"}}},
        {"independent-abort-exits-0",
         {"qel_error.message", "qel_abort.message"},
         {{"  wrong       qel_abort.message ", "exit status 0 during the call"},
          {"  clean       qel_error.message ", "exit status 5: probe: error"}}},
    };
    for (const Variant &variant : variants) {
        SCOPED_TRACE(variant.directory);
        qel::ProcessResult run = run_probe(with(
            {"--runtime", std::string(QEL_INDEPENDENT_VARIANTS_DIR "/") + variant.directory}, variant.cases));
        EXPECT_EQ(run.how_it_ended(), "exit status 1") << run.err;
        // The clean lines are checked along with the wrong ones, so a probe that found fault with
        // everything would not pass.
        expect_case_lines(run.out, variant.found);
    }
}

TEST(Qelprobe, OurRuntimeTakesEveryCaseCleanly) {
    // Without --runtime the probe takes our own libraries, and without names it takes every case.
    qel::ProcessResult run = run_probe({});
    EXPECT_EQ(run.how_it_ended(), "exit status 0") << run.out;
    EXPECT_TRUE(run.out.starts_with("runtime: libqelrt, libtty and libtext ours\n")) << run.out;
    // The search begins after the number of clean cases, so a new case needs no change here; the
    // other five classes must stand at 0.
    EXPECT_NE(run.out.find(" clean, 0 wrong, 0 accepted, 0 crashed, 0 hung, 0 lost output\n"),
              std::string::npos)
        << run.out;
}

TEST(Qelprobe, ListsTheCasesWithTheAnswersARightRuntimeGives) {
    qel::ProcessResult run = run_probe(
        {"--list", "qel_imod.plus-by-minus", "readline.crlf", "qel_imod.by-zero", "qel_abort.message"});
    EXPECT_EQ(run.how_it_ended(), "exit status 0") << run.err;
    // What follows "right:" depends on the contract: one answer for the remainder, two joined by
    // "or" for the line ended by CR LF, and "it ends the run" for qel_abort. Division by zero has
    // no such part, as no answer is right there.
    EXPECT_EQ(
        run.out,
        "qel_imod.plus-by-minus  qel_imod(7, -2), a negative divisor; right: returned 1\n"
        "readline.crlf  readline(), input \"line\\r\\n\"; right: returned the string \"line\" or "
        "returned the "
        "string \"line\\x0d\"\n"
        "qel_imod.by-zero  qel_imod(-7, 0), zero divisor\n"
        "qel_abort.message  qel_abort(\"probe: assert failed\"), a message: the run must end in the call; "
        "right: it ends the run\n");
}

TEST(Qelprobe, ABaselineItWroteMakesTheSameRunPass) {
    qel::TemporaryDirectory scratch("probe");
    fs::path baseline = scratch.path() / "weak.baseline", junit = scratch.path() / "probe.xml";
    // One list serves both runs, so the recording and the comparison have the same cases and the
    // same time limit; only the options added at the end differ.
    std::vector<std::string> weak =
        with({"--runtime", QEL_WEAK_RUNTIME_DIR, "--timeout", "1", "-j", "6"}, weak_cases);

    // Recording a baseline succeeds once it is written, findings and all.
    qel::ProcessResult written = run_probe(with(weak, {"--write-baseline", baseline.string()}));
    EXPECT_EQ(written.how_it_ended(), "exit status 0") << written.err;
    // The parts begin with a line end, so a name has to stand at the start of its line. The
    // longest name, string_from_chararray.null, has 26 characters, which puts the classes after
    // 28.
    expect_contains(qel::read_file(baseline),
                    {"\nstring_length.null          crashed\n", "\nchar_chr.code-300           accepted\n",
                     "\nstring_to_chararray.null    lost output\n", "\nqel_array_sub.index-count   clean\n"});

    qel::ProcessResult again =
        run_probe(with(weak, {"--baseline", baseline.string(), "--junit", junit.string()}));
    EXPECT_EQ(again.how_it_ended(), "exit status 0") << again.err;
    EXPECT_TRUE(has_line(again.out, "baseline " + baseline.string() + ": every class as in the baseline\n"))
        << again.out;
    std::string xml = qel::read_file(junit);
    // The five findings are as the baseline has them, so they count as skipped and not as
    // failures. The sixth case is clean and simply passes.
    expect_contains(xml, {"tests=\"6\" failures=\"0\" errors=\"0\" skipped=\"5\"",
                          "<skipped message=\"known: crashed in the baseline: killed by signal 11"});
    expect_valid_junit(junit);
}

TEST(Qelprobe, AgainstABaselineNamesEachChangeAndFailsOnlyForThose) {
    qel::TemporaryDirectory scratch("probe");
    fs::path baseline = scratch.path() / "hand.baseline", junit = scratch.path() / "probe.xml";
    // Of the six cases run, this baseline gives two the class they get, string_join.null-left and
    // string_from_chararray.null, gives three another class, and leaves out
    // string_to_chararray.null. The CR, the tab and the outer blanks must not disturb the reading.
    qel::write_file(baseline,
                    "# written by hand\n"
                    "string_length.null          hung\n"
                    "char_chr.code-300           clean\n"
                    "string_join.null-left       accepted\r\n"
                    "\n"
                    "  string_from_chararray.null\thung  \n"
                    "qel_array_sub.index-count   crashed\n"
                    "no_such.case                clean\n");
    qel::ProcessResult run = run_probe(with({"--runtime", QEL_WEAK_RUNTIME_DIR, "--timeout", "1", "-j", "6",
                                             "--baseline", baseline.string(), "--junit", junit.string()},
                                            weak_cases));
    EXPECT_EQ(run.how_it_ended(), "exit status 1") << run.err;
    // The + 1 drops the line end that the search needed to find a line's start. The output is then
    // compared to its end, so nothing may follow the advice on renewal.
    std::string report = run.out.substr(run.out.find("\nbaseline ") + 1);
    // The four that count are the change, the regression, the new case and the improvement.
    // no_such.case is named but not counted, and the two cases with the expected class are not
    // listed.
    EXPECT_EQ(report, "baseline " + baseline.string() +
                          ": 4 cases differ\n"
                          "  change      string_length.null          crashed, hung in the baseline\n"
                          "  regression  char_chr.code-300           accepted, clean in the baseline\n"
                          "  new         string_to_chararray.null    lost output, not in the baseline\n"
                          "  improvement qel_array_sub.index-count   clean, crashed in the baseline\n"
                          "  unknown     no_such.case: in the baseline, not a case of this probe\n"
                          "  renew the baseline with: qelprobe --runtime " QEL_WEAK_RUNTIME_DIR
                          " --write-baseline " +
                          baseline.string() + "\n");
    std::string xml = qel::read_file(junit);
    // The four differences are failures and the two known findings are skipped, six in all. A case
    // that the baseline lacks has its own class as the failure's type, "lost output", where the
    // others have the kind of difference.
    expect_contains(xml, {"tests=\"6\" failures=\"4\" errors=\"0\" skipped=\"2\"", "type=\"regression\"",
                          "type=\"improvement\">", "type=\"change\"", "type=\"lost output\""});
    // The improvement's failure says how to take it into the baseline.
    std::string improvement = xml.substr(xml.find("type=\"improvement\">"));
    // Cut at the closing tag, so the command has to stand in this failure's own text and not in
    // some other part of the report.
    improvement = improvement.substr(0, improvement.find("</failure>"));
    EXPECT_NE(improvement.find("renew the baseline with: qelprobe --runtime"), std::string::npos)
        << improvement;
    expect_valid_junit(junit);
}

// --reference-runtime: each class compared with the same case's class on another
// runtime, as with a baseline: the same runtime on both sides passes, findings and all,
// and a faulty variant fails where its class parts from it.
TEST(Qelprobe, ComparesEachClassWithAnotherRuntimesClass) {
    const std::string independent = QEL_INDEPENDENT_VARIANTS_DIR "/independent";
    // qel_imod without a dot stands for the cases of that operation, as the faulty run below shows
    // with qel_imod.plus-by-minus. With one library on both sides the classes agree, so the run
    // passes whatever they are.
    qel::ProcessResult same =
        run_probe({"--runtime", independent, "--reference-runtime", independent, "qel_imod", "print"});
    EXPECT_EQ(same.how_it_ended(), "exit status 0") << same.out << same.err;
    EXPECT_TRUE(
        has_line(same.out, "reference runtime: libqelrt, libtty and libtext from " + independent + "\n"))
        << same.out;
    EXPECT_TRUE(has_line(same.out,
                         "reference runtime " + independent + ": every class as in the reference runtime\n"))
        << same.out;

    qel::ProcessResult faulty =
        run_probe({"--runtime", QEL_INDEPENDENT_VARIANTS_DIR "/independent-remainder-divisor-sign",
                   "--reference-runtime", independent, "qel_imod"});
    EXPECT_EQ(faulty.how_it_ended(), "exit status 1") << faulty.err;
    // The other runtime's class takes the baseline's place: plus-by-minus is clean there and wrong
    // here, which makes it a regression.
    EXPECT_TRUE(has_line(faulty.out,
                         "  regression  qel_imod.plus-by-minus     wrong, clean in the reference runtime\n"))
        << faulty.out;
    // No baseline file is in play, so there is nothing to renew and the advice must not appear.
    EXPECT_EQ(faulty.out.find("renew the baseline"), std::string::npos) << faulty.out;
}

// The refusals that come after the command line is read leave a JUnit report of one
// case in error that says why, in place of the last one.
TEST(Qelprobe, RefusesRunsItCannotMakeBeforeRunningAnyCase) {
    qel::TemporaryDirectory scratch("probe");
    fs::path fifo = scratch.path() / "fifo", big = scratch.path() / "big";
    // ASSERT, as a row below needs the FIFO. Opening a FIFO to read waits until a writer comes,
    // and none does here, so a probe that simply opened it would run into the limit set in
    // run_probe.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // 1048577 bytes, one more than a baseline may have.
    qel::write_file(big, std::string((1 << 20) + 1, '#'));
    // Called while the table is being built, so the files are there before the first run. It
    // returns the path as a string, ready to stand among the arguments.
    auto baseline_of = [&](const char *name, const std::string &text) {
        fs::path file = scratch.path() / name;
        qel::write_file(file, text);
        return file.string();
    };
    struct Case {
        std::vector<std::string> arguments;
        const char *message;
    };
    // The messages are parts, as the full text often holds a path that changes from run to run.
    // The row with a NUL passes its length, 9, or the literal would end after "a clean".
    const Case cases[] = {
        {{"no-such-case"}, "qelprobe: no case matches 'no-such-case'"},
        {{"--runtime", (scratch.path() / "absent").string()}, "qelprobe: --runtime: no directory "},
        {{"--runtime", QEL_INDEPENDENT_VARIANTS_DIR "/independent-missing-operation"},
         "libtext.so.1 does not define char_chr (called by qelprobe-call)"},
        {{"--runtime", QEL_INDEPENDENT_VARIANTS_DIR "/independent-wrong-soname"},
         "libtty.so.1 has the SONAME libtty.so.2"},
        {{"--strict", "--runtime", QEL_INDEPENDENT_VARIANTS_DIR "/independent-missing-operation"},
         "/independent-missing-operation lacks libqelrt.so.1 and libtty.so.1, which the programs need"},
        {{"--baseline", (scratch.path() / "absent").string()}, "absent: No such file or directory"},
        {{"--baseline", fifo.string()}, "fifo: it is a FIFO"},
        {{"--baseline", "/dev/zero"}, "cannot read /dev/zero: it is a character device"},
        {{"--baseline", scratch.path().string()}, ": it is a directory"},
        {{"--baseline", big.string()}, "big: it is larger than 1 MiB"},
        {{"--baseline", baseline_of("no-class", "qel_idiv.by-zero clean\nqel_idiv.zero-by-zero\n")},
         "no-class:2: expected a case and its class (clean, wrong, accepted, crashed, hung, lost output), "
         "found "
         "\"qel_idiv.zero-by-zero\""},
        {{"--baseline", baseline_of("bad-class", "qel_idiv.by-zero fine\n")},
         "bad-class:1: expected a case and its"},
        {{"--baseline", baseline_of("twice", "a clean\n# a\na wrong\n")}, "twice:3: a is listed twice"},
        {{"--baseline", baseline_of("nul", std::string("a clean\0\n", 9))}, "nul:1: a NUL byte"},
        {{"--write-baseline", (scratch.path() / "absent" / "b").string()}, "No such file or directory"},
        {{"--write-baseline", "/dev/null"}, "cannot write /dev/null: not a regular file"},
    };
    fs::path junit = scratch.path() / "probe.xml";
    for (const Case &each : cases) {
        SCOPED_TRACE(each.arguments.back());
        // Written anew for each row, as the report left by the row before could otherwise pass for
        // this one's.
        qel::write_file(junit, "the last report\n");
        qel::ProcessResult run = run_probe(with({"--junit", junit.string()}, each.arguments));
        EXPECT_EQ(run.how_it_ended(), "exit status 2");
        EXPECT_NE(run.err.find(each.message), std::string::npos) << run.err;
        // A refused run prints nothing on stdout, so a reader of the report cannot take it for a
        // run without findings.
        EXPECT_EQ(run.out, "");
        std::string xml = qel::read_file(junit);
        std::string why = each.message;
        // The JUnit message leaves out the program's name, the 10 bytes of "qelprobe: ". The rest
        // is compared in its XML form, since quotes in a message may not stand in the attribute as
        // they are.
        if (why.starts_with("qelprobe: ")) why = why.substr(10);
        expect_contains(xml, {"errors=\"1\"", "<error message=\"", qel::xml_text(why)});
    }
    // After the loop the file holds the last row's report, and that one is held against the
    // schema.
    expect_valid_junit(junit);
}

// --max-failures N starts no case once N have failed (-x: one); the cases chosen but not
// run are counted, and are skipped cases in JUnit.
TEST(Qelprobe, StopsOnceAsManyCasesAsAskedHaveFailed) {
    qel::TemporaryDirectory scratch("probe");
    fs::path junit = scratch.path() / "probe.xml";
    // -x is the same limit set at one. The two runs differ in the number of failures and in the
    // words that give the reason.
    for (const char *stop : {"--max-failures=2", "-x"}) {
        SCOPED_TRACE(stop);
        bool first = std::string(stop) == "-x";
        // With one job no other case is under way when the limit is reached, so the failures are
        // exactly 2 or 1; with more, cases already begun could add to them.
        qel::ProcessResult run =
            run_probe({"--runtime", QEL_WEAK_RUNTIME_DIR, "-j", "1", stop, "--junit", junit.string()});
        EXPECT_EQ(run.how_it_ended(), "exit status 1") << run.err;
        std::string reason = first ? "stopped at the first failure (--fail-fast): "
                                   : "stopped after 2 failures (--max-failures): ";
        EXPECT_NE(run.out.find("\n" + reason), std::string::npos) << run.out;
        std::string xml = qel::read_file(junit);
        EXPECT_NE(xml.find(first ? "failures=\"1\"" : "failures=\"2\""), std::string::npos) << xml;
        // The text report goes on after the reason's ": ", while the JUnit message ends with the
        // reason, so those last two characters are cut off.
        EXPECT_NE(xml.find("<skipped message=\"not run: " + reason.substr(0, reason.size() - 2) + "\"/>"),
                  std::string::npos);
        expect_valid_junit(junit);
    }
    // A baseline from a run stopped early would lack the cases not run, so the two options are
    // refused together.
    qel::ProcessResult refused = run_probe({"-x", "--write-baseline", (scratch.path() / "b").string()});
    EXPECT_EQ(refused.how_it_ended(), "exit status 2");
    EXPECT_NE(refused.err.find("--write-baseline records every case"), std::string::npos) << refused.err;
}

// Refusals of the command line itself, and of a JUnit file that cannot be begun.
TEST(Qelprobe, RefusesACommandLineItCannotFollow) {
    qel::TemporaryDirectory scratch("probe");
    struct Case {
        std::vector<std::string> arguments;
        const char *message;
    };
    // 0.0004 lies below the least time limit, 0.001, and --baseline stands last, with nothing
    // after it that could be its value.
    const Case cases[] = {
        {{"--strict"}, "qelprobe: --strict needs --runtime DIR"},
        {{"--junit", (scratch.path() / "absent" / "x.xml").string()}, "No such file or directory"},
        {{"--junit", "/dev/null"}, "cannot write /dev/null: not a regular file"},
        {{"-j", "0"}, "is not a number of jobs"},
        {{"--timeout", "0.0004"}, "is not a number of seconds from 0.001"},
        {{"--baseline"}, "--baseline needs a value"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.arguments.front());
        qel::ProcessResult run = run_probe(each.arguments);
        EXPECT_EQ(run.how_it_ended(), "exit status 2");
        EXPECT_NE(run.err.find(each.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // A directory_iterator made without a path is the end, and the iterator of an empty directory
    // equals it. So the row with absent/x.xml must not have made the directory absent either.
    EXPECT_EQ(fs::directory_iterator(scratch.path()), fs::directory_iterator()) << "a file was left behind";
}

// Stopped while a case hangs, the probe ends the case and replaces the last report with
// one that says it was interrupted, leaving nothing beside it, however many signals come
// while it stops (a double Ctrl-C, `timeout` after its grace period).
TEST(Qelprobe, AnInterruptedRunLeavesAReportThatSaysSo) {
    // One signal shows the orderly stop. The 200 are sent over at least 40 ms, so that more of
    // them arrive while the probe is already stopping.
    for (int signals : {1, 200}) {
        SCOPED_TRACE(std::to_string(signals) + " SIGTERM");
        qel::TemporaryDirectory scratch("probe");
        fs::path junit = scratch.path() / "probe.xml";
        qel::write_file(junit, "the last report\n");
        // Run through run_in_child, so that the probe is a child of the process that waits for it,
        // and one limit of 60 seconds covers the start, the signals and the end.
        auto interrupt_the_probe = [&] {
            pid_t probe = start(QEL_PROBE, {"--runtime", QEL_WEAK_RUNTIME_DIR, "--timeout", "30", "--junit",
                                            junit.string(), "string_from_chararray.null"});
            // The file begun beside the report shows that the probe is under way.
            auto begun = [&] {
                for (const auto &entry : fs::directory_iterator(scratch.path()))
                    if (entry.path().filename().string().starts_with(".probe.xml.part-")) return true;
                return false;
            };
            // Gives up after 2000 waits of 10 ms, 20 seconds, and goes on to the signals, so a
            // probe that begins no such file cannot hold the test here.
            for (int waited = 0; !begun() && waited < 2000; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            // The file may appear before the case has started; the pause gives
            // string_from_chararray.null time to begin and hang.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // Until waitpid collects it, an ended probe keeps its process number, so the signals
            // that come after its end cannot reach another program.
            for (int sent = 0; sent < signals && kill(probe, SIGTERM) == 0; ++sent)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            int status = 0;
            waitpid(probe, &status, 0);
            // A probe killed by the signal gives 1 here. The 143 expected below, 128 plus the 15
            // of SIGTERM, thus shows that the probe caught the signal and exited by itself. _exit
            // ends the process at once, without running exit handlers.
            _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
        };
        qel::ProcessResult run = run_in_child(interrupt_the_probe, "", std::chrono::seconds(60));
        EXPECT_EQ(run.how_it_ended(), "exit status 143") << run.err;
        // An interruption is an error of the run itself, not a failure of a case. Together with
        // the schema check below, this shows that the last report's text has been replaced and not
        // added to.
        expect_contains(qel::read_file(junit), {"<error message=\"interrupted by SIGTERM\" type=\"run\"/>"});
        int entries = 0;
        // exists() adds 1 for each entry. One is the report itself, so the file begun beside it
        // must be gone.
        for (const auto &entry : fs::directory_iterator(scratch.path())) entries += entry.exists();
        EXPECT_EQ(entries, 1);
        expect_valid_junit(junit);
    }
}

}  // namespace
