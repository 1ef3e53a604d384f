// qelprobe: the classes its rules give, a weak text library found out in each way it
// fails, our runtime clean on the same calls, and the runs it refuses (a runtime that
// cannot serve among them).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "classify.h"
#include "file_bytes.h"
#include "process.h"
#include "temporary_directory.h"

namespace fs = std::filesystem;

namespace {

const qel::ProbeCase probe{"op.case", "op", "1", "meaning", "earlier ", ""};

qel::ProcessResult exited(int status, std::string out, std::string err) {
    qel::ProcessResult run;
    run.exited = true;
    run.exit_status = status;
    run.out = std::move(out);
    run.err = std::move(err);
    return run;
}

qel::ProcessResult killed(int signal, std::string out, std::string err) {
    qel::ProcessResult run;
    run.signal = signal;
    run.out = std::move(out);
    run.err = std::move(err);
    return run;
}

TEST(ProbeClassification, FollowsHowTheRunEnded) {
    qel::ProcessResult timed_out;
    timed_out.timed_out = true;
    struct Case {
        const char *what;
        qel::ProcessResult run;
        std::optional<std::string> returned;
        qel::Verdict verdict;
        const char *what_happened;
    };
    const Case cases[] = {
        {"message on stderr",
         exited(70, "earlier ", "bad index\n"),
         {},
         qel::Verdict::clean,
         "exit status 70: bad index"},
        {"message on stdout",
         exited(4, "earlier abort: no\n", ""),
         {},
         qel::Verdict::clean,
         "exit status 4: abort: no"},
        {"deliberate abort",
         killed(SIGABRT, "earlier ", "stop\n"),
         {},
         qel::Verdict::clean,
         "killed by signal 6 (Aborted): stop"},
        {"came back", exited(0, "earlier ", ""), "returned 7", qel::Verdict::accepted, "returned 7"},
        {"came back, then failed", exited(70, "earlier ", "x\n"), "returned 7", qel::Verdict::accepted,
         "returned 7, then exit status 70"},
        {"status 0 inside the call",
         exited(0, "earlier ", ""),
         {},
         qel::Verdict::accepted,
         "exit status 0 during the call"},
        {"fault",
         killed(SIGSEGV, "", ""),
         {},
         qel::Verdict::crashed,
         "killed by signal 11 (Segmentation fault)"},
        {"time limit", timed_out, {}, qel::Verdict::hung, "timed out after 0 ms"},
        {"earlier output gone",
         exited(3, "", "bad\n"),
         {},
         qel::Verdict::lost_output,
         "exit status 3; printed before, \"earlier \", but stdout holds \"\""},
        {"no message",
         exited(3, "earlier ", ""),
         {},
         qel::Verdict::lost_output,
         "exit status 3 without a message"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.what);
        qel::ProbeResult result = classify(probe, each.run, each.returned);
        EXPECT_STREQ(verdict_name(result.verdict), verdict_name(each.verdict));
        EXPECT_EQ(result.what_happened, each.what_happened);
    }
}

TEST(ProbeClassification, TheRightAnswerIsClean) {
    qel::ProbeCase remainder = probe;
    remainder.right_answer = "returned 0";
    EXPECT_EQ(classify(remainder, exited(0, "earlier ", ""), "returned 0").verdict, qel::Verdict::clean);
    EXPECT_EQ(classify(remainder, exited(0, "earlier ", ""), "returned 1").verdict, qel::Verdict::accepted);
}

// A sanitized build's fault handler would turn the weak library's crash into a report.
qel::ProcessResult run_probe(std::vector<std::string> arguments) {
    qel::ProcessSpec launch;
    const char *options = std::getenv("ASAN_OPTIONS");
    launch.environment["ASAN_OPTIONS"] = std::string(options != nullptr ? options : "") + ":handle_segv=0";
    launch.program = QEL_PROBE;
    launch.arguments = std::move(arguments);
    launch.timeout = std::chrono::seconds(60);
    return qel::run_process(launch);
}

// One case for each way the weak library fails, and one that our libqelrt answers.
const std::vector<std::string> weak_cases = {
    "string_length.null",       "char_chr.code-300",          "string_join.null-left",
    "string_to_chararray.null", "string_from_chararray.null", "qel_array_sub.index-count",
};

bool has_line(const std::string &text, const std::string &start) {
    return text.starts_with(start) || text.find("\n" + start) != std::string::npos;
}

// The line of text that begins with start, or "".
std::string line_starting(const std::string &text, const std::string &start) {
    std::size_t at = text.starts_with(start) ? 0 : text.find("\n" + start);
    if (at == std::string::npos) return "";
    if (at > 0) ++at;
    return text.substr(at, text.find('\n', at) - at);
}

TEST(Qelprobe, FindsEachWayAWeakLibraryFails) {
    qel::TemporaryDirectory scratch("probe");
    fs::path junit = scratch.path() / "probe.xml";
    std::vector<std::string> arguments = {"--runtime", QEL_WEAK_RUNTIME_DIR, "--timeout", "2", "-j", "3",
                                          "--junit",   junit.string()};
    arguments.insert(arguments.end(), weak_cases.begin(), weak_cases.end());
    qel::ProcessResult run = run_probe(arguments);
    EXPECT_EQ(run.how_it_ended(), "exit status 1") << run.err;
    struct Found {
        const char *line_start;  // class and case
        const char *what_happened;
    };
    const Found found[] = {
        {"  crashed     string_length.null ", "null string: killed by signal 11 (Segmentation fault)"},
        {"  accepted    char_chr.code-300 ", "code past a byte: returned the char 44"},
        {"  accepted    string_join.null-left ", "on the left: exit status 0 during the call"},
        {"  lost output string_to_chararray.null ",
         "exit status 9; printed before, \"earlier output \", but stdout holds \"\""},
        {"  hung        string_from_chararray.null ", "null array: timed out after 2 s"},
        {"  clean       qel_array_sub.index-count ", "index equal to the count: exit status "},
    };
    for (const Found &each : found) {
        std::string line = line_starting(run.out, each.line_start);
        EXPECT_NE(line.find(each.what_happened), std::string::npos) << each.line_start << "\nin:\n"
                                                                    << run.out;
    }
    EXPECT_TRUE(has_line(run.out, "all                        1         2        1     1            1\n"))
        << run.out;
    EXPECT_TRUE(has_line(run.out, "1 clean, 2 accepted, 1 crashed, 1 hung, 1 lost output\n")) << run.out;
    std::string xml = qel::read_file(junit);
    EXPECT_NE(xml.find("tests=\"6\" failures=\"5\""), std::string::npos) << xml;
    EXPECT_NE(
        xml.find("<testcase classname=\"qelprobe.char_chr\" name=\"char_chr.code-300\">\n      <failure "
                 "type=\"accepted\""),
        std::string::npos)
        << xml;
}

TEST(Qelprobe, OurRuntimeTakesEveryCaseCleanly) {
    qel::ProcessResult run = run_probe({});
    EXPECT_EQ(run.how_it_ended(), "exit status 0") << run.out;
    EXPECT_TRUE(run.out.starts_with("runtime: libqelrt, libtty and libtext ours\n")) << run.out;
    EXPECT_NE(run.out.find(" clean, 0 accepted, 0 crashed, 0 hung, 0 lost output\n"), std::string::npos)
        << run.out;
}

TEST(Qelprobe, RefusesRunsItCannotMakeBeforeRunningAnyCase) {
    qel::TemporaryDirectory scratch("probe");
    struct Case {
        std::vector<std::string> arguments;
        const char *message;
    };
    const Case cases[] = {
        {{"no-such-case"}, "qelprobe: no case is named no-such-case"},
        {{"--runtime", (scratch.path() / "absent").string()}, "qelprobe: --runtime: no directory "},
        {{"--runtime", QEL_INDEPENDENT_VARIANTS_DIR "/independent-missing-operation"},
         "libtext.so.1 does not define char_chr (called by qelprobe-call)"},
        {{"--runtime", QEL_INDEPENDENT_VARIANTS_DIR "/independent-wrong-soname"},
         "libtty.so.1 has the SONAME libtty.so.2"},
        {{"--strict", "--runtime", QEL_INDEPENDENT_VARIANTS_DIR "/independent-missing-operation"},
         "/independent-missing-operation lacks libqelrt.so.1 and libtty.so.1, which the programs need"},
        {{"--strict"}, "qelprobe: --strict needs --runtime DIR"},
        {{"--junit", (scratch.path() / "absent" / "x.xml").string()}, "No such file or directory"},
        {{"-j", "0"}, "is not a number of jobs"},
        {{"--timeout", "0.0004"}, "is not a number of seconds from 0.001"},
        {{"--frobnicate"}, "unknown option --frobnicate"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.arguments.front());
        qel::ProcessResult run = run_probe(each.arguments);
        EXPECT_EQ(run.how_it_ended(), "exit status 2");
        EXPECT_NE(run.err.find(each.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
