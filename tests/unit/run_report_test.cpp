// The writers both tools share, over a report built by hand: JUnit's counts and the
// element each verdict's row gives, JSON that a parser reads back with every kind of fact
// and totals named by the rows, and report files written each on its own, at most once.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "command_line.h"
#include "file_bytes.h"
#include "json_report.h"
#include "junit_report.h"
#include "launch.h"
#include "report_files.h"
#include "temporary_directory.h"
#include "xml_text.h"

namespace fs = std::filesystem;

namespace {

// Every case gets the same 0.25 seconds, so the expected times follow from the number of cases:
// three of them make the 0.750 the JUnit test looks for.
qel::CaseReport case_of(const char *name, qel::Verdict verdict, bool fails, const char *message = "") {
    qel::CaseReport report;
    report.name = name;
    report.verdict = verdict;
    report.fails = fails;
    report.message = message;
    report.seconds = 0.25;
    return report;
}

// A run of every shape: a pass, a failure with details, a skipped case in a group, two
// cases not run, and an error.
qel::RunReport every_shape() {
    qel::RunReport report;
    report.tool = "qeltest";
    report.suite = {"theirs", {{"runtime", "runtime: <all> \"ours\""}}};
    // The order of the cases matters: the JSON test reads the facts and findings of cases[1], so
    // the failing case has to stay second.
    report.cases.push_back(case_of("passes", qel::Verdict::pass, false));
    qel::CaseReport failing = case_of("fails", qel::Verdict::fail, true, "differs in stdout");
    failing.kind = "difference";
    failing.details = "stdout differs:\n  a & b\n";
    // One fact for each kind of value, so that a kind written as another shows up on reading back.
    // The text holds a control byte and a byte that is not UTF-8, which have to come back as the
    // characters U+0001 and U+00FF.
    failing.facts = {{"nothing", nullptr},
                     {"flag", true},
                     {"count", -3LL},
                     {"text", "\x01\xff"},
                     {"list", std::vector<std::string>{"a", "\"b\""}}};
    failing.findings.push_back(
        {"stdout", "with-file", "required", "-2\n", "-1\n", {{"offset", 1LL}}, "in words"});
    report.cases.push_back(failing);
    // A crash with `fails` false is one already known: JUnit shows it as skipped, not as a
    // failure, and its group "op" is added to the class name, giving "theirs.op".
    qel::CaseReport known = case_of("op.known", qel::Verdict::crashed, false, "known: crashed");
    known.group = "op";
    report.cases.push_back(known);
    // Each entry is a name and its group. JUnit gives each a skipped element of its own at zero
    // seconds, while JSON lists just the names.
    report.not_run = {{"later", ""}, {"op.later", "op"}};
    report.not_run_reason = "stopped at the first failure (--fail-fast)";
    // Only the verdicts listed here get a count in the JSON totals. The crashed case is left out
    // on purpose of the expected totals, although it still stands among the cases.
    report.totals = {qel::Verdict::pass, qel::Verdict::fail};
    // A report with an error gets one more testcase in JUnit, named after the suite and holding an
    // error element, so it adds one to the number of tests.
    report.error = "interrupted by SIGINT";
    return report;
}

// A byte that is no part of a valid character becomes a character reference to its own value, one
// for each byte: the surrogate ed a0 80, which would decode to U+D800, gives three. Control bytes
// XML 1.0 forbids become "?". In the case cut short, e2 announces three bytes but x follows, so e2
// is escaped alone, x is kept and ac is then a stray continuation byte.
TEST(XmlText, EscapesWhatXmlForbidsAndKeepsEveryByteVisible) {
    const struct {
        const char *name;
        // Built with an explicit length where the bytes include a NUL, since a string made from
        // the bare literal would end there.
        std::string bytes;
        std::string xml;
    } cases[] = {
        {"plain", "a b", "a b"},
        {"the five specials", "&<>\"'", "&amp;&lt;&gt;&quot;&apos;"},
        {"line end and tab kept, other control bytes", std::string("\n\t\r\0\x1f\x7f", 6), "\n\t???\x7f"},
        {"valid two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
         "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"a lone continuation byte", "\x80", "&#x80;"},
        {"a byte never in UTF-8", "a\xff", "a&#xff;"},
        {"an overlong form", "\xc0\xaf", "&#xc0;&#xaf;"},
        {"a surrogate", "\xed\xa0\x80", "&#xed;&#xa0;&#x80;"},
        {"U+FFFE, no XML character", "\xef\xbf\xbe", "&#xef;&#xbf;&#xbe;"},
        {"cut short by a plain byte", "\xe2x\xac", "&#xe2;x&#xac;"},
    };
    for (const auto &c : cases) EXPECT_EQ(qel::xml_text(c.bytes), c.xml) << c.name;
}

// Bytes that are not UTF-8 in every text the report holds still make a document that
// the schema takes.
TEST(RunReport, JunitOfTextsThatAreNotUtf8IsValid) {
    // The broken bytes go into the suite name, a property, a case's name, message and details, and
    // the error, so each place where text enters the document is tried, attributes and element
    // bodies alike.
    qel::RunReport report = every_shape();
    report.suite.name = "suite\xfe";
    report.suite.properties = {{"runtime", "runtime: libtty from /opt/\xe9t\xe9"}};
    report.cases.push_back(case_of("case\xff\xef\xbf\xbf", qel::Verdict::fail, true, "message \x80\xc0\xaf"));
    report.cases.back().kind = "difference";
    report.cases.back().details = "stdout \xed\xa0\x80\x1b[31m\n";
    report.error = "stopped at \xe2\x82";
    qel::TemporaryDirectory scratch("run-report");
    fs::path file = scratch.path() / "junit.xml";
    qel::write_file(file, qel::junit_xml(report));
    EXPECT_EQ(schema_problems("xmllint", QEL_JUNIT_SCHEMA, file), "");
    // The schema would also take a document that dropped the bad byte, so this checks that it is
    // still there as a reference.
    EXPECT_NE(qel::read_file(file).find("<testsuite name=\"suite&#xfe;\" "), std::string::npos);
}

TEST(RunReport, JunitCountsEveryCaseByItsElement) {
    // The six tests are three cases, two not run and one for the error. The three skipped are the
    // known crash and the two not run; the one failure is "fails". Each part is searched for by
    // itself, so the order of the elements is not checked.
    std::string xml = qel::junit_xml(every_shape());
    for (const char *part : {
             "<testsuites tests=\"6\" failures=\"1\">",
             "<testsuite name=\"theirs\" tests=\"6\" failures=\"1\" errors=\"1\" skipped=\"3\" "
             "time=\"0.750\">",
             "<property name=\"runtime\" value=\"runtime: &lt;all&gt; &quot;ours&quot;\"/>",
             "<testcase classname=\"theirs\" name=\"passes\" time=\"0.250\"/>",
             "<failure message=\"differs in stdout\" type=\"difference\">stdout differs:\n  a &amp; "
             "b\n</failure>",
             "<testcase classname=\"theirs.op\" name=\"op.known\" time=\"0.250\">\n"
             "      <skipped message=\"known: crashed\"/>",
             "<testcase classname=\"theirs.op\" name=\"op.later\" time=\"0.000\">\n"
             "      <skipped message=\"not run: stopped at the first failure (--fail-fast)\"/>",
             "<testcase classname=\"theirs\" name=\"theirs\" time=\"0.000\">\n"
             "      <error message=\"interrupted by SIGINT\" type=\"run\"/>",
         })
        EXPECT_NE(xml.find(part), std::string::npos) << "missing " << part << " in\n" << xml;
}

// Every verdict, by its own say and as a baseline may turn it: the element JUnit gives
// it, with the failure's type and body only on a failure, and the name the JSON totals
// count it under.
TEST(RunReport, EachVerdictShowsAsItsRowSays) {
    // `element` depends on the verdict and on `fails` together: the same `wrong` is a failure when
    // new and skipped when known. `total` is the key in the JSON totals, which may differ from the
    // verdict's name, as "passed" does from PASS.
    const struct {
        qel::Verdict verdict;
        bool fails;
        const char *element;  // "" for a pass
        const char *total;
    } cases[] = {
        {qel::Verdict::pass, false, "", "passed"},
        {qel::Verdict::fail, true, "failure", "failed"},
        {qel::Verdict::xfail, false, "skipped", "expected_failures"},
        {qel::Verdict::xpass, true, "failure", "unexpected_passes"},
        {qel::Verdict::clean, false, "", "clean"},
        {qel::Verdict::clean, true, "failure", "clean"},  // an improvement on the baseline
        {qel::Verdict::wrong, true, "failure", "wrong"},
        {qel::Verdict::wrong, false, "skipped", "wrong"},  // a finding the baseline knows
        {qel::Verdict::accepted, true, "failure", "accepted"},
        {qel::Verdict::accepted, false, "skipped", "accepted"},
        {qel::Verdict::crashed, true, "failure", "crashed"},
        {qel::Verdict::crashed, false, "skipped", "crashed"},
        {qel::Verdict::hung, true, "failure", "hung"},
        {qel::Verdict::hung, false, "skipped", "hung"},
        {qel::Verdict::lost_output, true, "failure", "lost output"},
        {qel::Verdict::lost_output, false, "skipped", "lost output"},
    };
    // A set, because several verdicts have two rows: the sixteen rows above cover ten verdicts,
    // and it is the verdicts that are compared with the table at the end.
    std::set<qel::Verdict> covered;
    for (const auto &c : cases) {
        const char *label = qel::verdict_name(c.verdict);
        SCOPED_TRACE(std::string(label) + (c.fails ? ", failing" : ", not failing"));
        covered.insert(c.verdict);
        qel::RunReport report;
        report.suite.name = "s";
        report.cases.push_back(case_of("c", c.verdict, c.fails, "why"));
        // Kind and details are set even on cases that do not fail, so that a writer putting them
        // into a skipped element or a pass would be caught.
        report.cases.back().kind = "type";
        report.cases.back().details = "body";
        report.totals = {c.verdict};
        std::string xml = qel::junit_xml(report);
        // The closing "/>" is part of what is looked for: a pass must have no child element, and a
        // skipped element neither type nor body. The suite's own time cannot match by accident, as
        // its tag ends with ">" alone.
        std::string shown = *c.element == '\0' ? "time=\"0.250\"/>"
                            : std::string(c.element) == "failure"
                                ? "<failure message=\"why\" type=\"type\">body</failure>"
                                : "<skipped message=\"why\"/>";
        EXPECT_NE(xml.find(shown), std::string::npos) << xml;
        // The three counts are matched as one run of attributes, which the outer testsuites
        // element does not have, so the match is in the testsuite element.
        std::string counts = std::string("failures=\"") + (std::string(c.element) == "failure" ? "1" : "0") +
                             "\" errors=\"0\" skipped=\"" + (std::string(c.element) == "skipped" ? "1" : "0");
        EXPECT_NE(xml.find(counts), std::string::npos) << xml;
        std::string json = qel::json_report(report);
        EXPECT_NE(json.find(std::string("\"verdict\": \"") + label + "\""), std::string::npos) << json;
        // The closing brace is matched too, so no verdict other than the one in `report.totals`
        // may appear, while "not_run" is there even at zero.
        EXPECT_NE(json.find(std::string("\"totals\": {\"") + c.total + "\": 1, \"not_run\": 0}"),
                  std::string::npos)
            << json;
    }
    // A verdict added to verdict_rows without a row in this test makes the sizes differ, so the
    // new one cannot go untested.
    EXPECT_EQ(covered.size(), std::size(qel::verdict_rows)) << "a verdict the table leaves out";
}

// Python's own parser reads the report, so the check does not depend on spacing or on how
// characters are escaped. Printing the values in a list shows their types: a null that had become
// a string would print as 'None' in quotes.
TEST(RunReport, JsonHoldsEveryFactAsItsKindOfValue) {
    qel::TemporaryDirectory scratch("run-report");
    fs::path file = scratch.path() / "report.json";
    qel::write_file(file, qel::json_report(every_shape()));
    const char *script = R"(import json, sys
d = json.load(open(sys.argv[1], encoding='utf-8'))
print(d['tool'], d['suite'], d['properties'], d['fails'], d['error'])
for c in d['cases']:
    print(c['name'], repr(c['group']), c['verdict'], c['fails'], c['message'])
f = d['cases'][1]
print([f[k] for k in ('nothing', 'flag', 'count', 'text', 'list')])
print(f['findings'])
print(d['not_run'], d['not_run_reason'], d['not_started'], d['totals'])
)";
    qel::ProcessResult read = launch("python3", {"-c", script, file.string()});
    // Stops the test here, as the comparison below would say nothing useful if Python could not
    // read the report; the message then shows the report itself.
    ASSERT_EQ(read.how_it_ended(), "exit status 0") << read.err << qel::read_file(file);
    EXPECT_EQ(read.out,
              "qeltest theirs {'runtime': 'runtime: <all> \"ours\"'} True interrupted by SIGINT\n"
              "passes '' PASS False \n"
              "fails '' FAIL True differs in stdout\n"
              "op.known 'op' crashed False known: crashed\n"
              "[None, True, -3, '\\x01ÿ', ['a', '\"b\"']]\n"
              "[{'what': 'stdout', 'run': 'with-file', 'level': 'required', 'expected': '-2\\n', 'actual': "
              "'-1\\n', 'offset': 1, 'detail': 'in words'}]\n"
              "['later', 'op.later'] stopped at the first failure (--fail-fast) 0 {'passed': 1, 'failed': 1, "
              "'not_run': 2}\n");
}

// A file that cannot be written does not keep the others from being written, and a
// stop report goes only to the files not yet written that take one.
TEST(RunReport, EachReportFileIsWrittenOnItsOwnAndOnce) {
    qel::TemporaryDirectory scratch("run-report");
    fs::path first = scratch.path() / "first", second = scratch.path() / "second",
             kept = scratch.path() / "kept";
    qel::ReportFiles files;
    int writes = 0;
    // Added first so that its failure comes before the others have been written; their contents
    // below then prove that write_all went on.
    files.add("--first", first, [&](const qel::RunReport &) -> std::string {
        ++writes;
        throw std::runtime_error("cannot write first: no room");
    });
    files.add("--second", second, [&](const qel::RunReport &report) {
        ++writes;
        return report.error.empty() ? "whole\n" : "stopped\n";
    });
    files.add(
        "--kept", kept, [&](const qel::RunReport &) { return "baseline\n"; }, qel::AfterStop::skip);
    // An option that was not given has no path, and its writer must never be asked for text. It
    // throws a std::logic_error, which the handler below for std::runtime_error does not take.
    files.add("--none", std::nullopt,
              [](const qel::RunReport &) -> std::string { throw std::logic_error("asked"); });
    qel::RunReport report;
    try {
        files.write_all(report);
        ADD_FAILURE() << "the first file's error was not thrown";
    } catch (const std::runtime_error &error) {
        // The writer's message comes back with the option in front, which tells the user which
        // report failed.
        EXPECT_STREQ(error.what(), "--first: cannot write first: no room");
    }
    EXPECT_EQ(qel::read_file(second), "whole\n");
    EXPECT_EQ(qel::read_file(kept), "baseline\n");
    // The writer of `second` would now give "stopped", so a second writing would show in the file
    // as well as in the count. The count of two is one try for `first`, which threw, and one for
    // `second`.
    report.error = "stopped";
    files.write_stop(report);
    EXPECT_EQ(qel::read_file(second), "whole\n") << "written once";
    EXPECT_EQ(writes, 2) << "a file that failed is not tried again";
    EXPECT_FALSE(fs::exists(first));

    // What has been written is remembered by each ReportFiles, so a new one may write to `second`
    // again, replacing "whole" with "stopped".
    qel::ReportFiles stopping;
    fs::path baseline = scratch.path() / "baseline";
    stopping.add("--json", second, [](const qel::RunReport &r) { return r.error + "\n"; });
    stopping.add(
        "--write-baseline", baseline, [](const qel::RunReport &) { return "classes\n"; },
        qel::AfterStop::skip);
    stopping.write_stop(report);
    EXPECT_EQ(qel::read_file(second), "stopped\n");
    EXPECT_FALSE(fs::exists(baseline)) << "a stopped run leaves no baseline";
    // The missing directory is reported by `add` itself, before any text is asked for, which is
    // why a null writer is enough here.
    EXPECT_THROW(stopping.add("--junit", scratch.path() / "absent" / "x", nullptr), std::runtime_error);
}

// Two reports named to one file, however it is spelt, are refused when the second is
// added, and neither is written, not even by a stop report.
TEST(RunReport, TwoReportsInOneFileAreRefusedHoweverItIsNamed) {
    qel::TemporaryDirectory scratch("run-report");
    const fs::path report = scratch.path() / "report";
    // Stands for the report of an earlier run, which has to survive every refusal below.
    qel::write_file(report, "last good\n");
    fs::create_symlink("report", scratch.path() / "link");
    // A hard link resolves to a path of its own, so comparing resolved paths would miss it; only
    // the identity of the file shows that both names are one.
    fs::create_hard_link(report, scratch.path() / "hard");
    // The opposite case: "fresh" does not exist, so there is no file to compare and the link's
    // target has to be followed by name.
    fs::create_symlink("fresh", scratch.path() / "dangling");
    fs::create_directory(scratch.path() / "sub");
    const std::vector<std::pair<fs::path, fs::path>> spellings = {
        {report, report},
        {report, scratch.path() / "sub" / ".." / "." / "report"},
        {report, scratch.path() / "link"},
        {report, scratch.path() / "hard"},
        {scratch.path() / "dangling", scratch.path() / "fresh"},
    };
    auto writer = [](const char *what) {
        return [what](const qel::RunReport &) { return std::string(what); };
    };
    for (const auto &[first, second] : spellings) {
        SCOPED_TRACE(first.string() + " and " + second.string());
        qel::ReportFiles files;
        files.add("--junit", first, writer("junit\n"));
        try {
            files.add("--json", second, writer("json\n"));
            ADD_FAILURE() << "the second report was taken";
        } catch (const qel::UsageError &error) {
            // The message gives the second path as the caller spelt it, not as it resolves, so
            // that it can be found in the command line.
            EXPECT_EQ(std::string(error.what()),
                      "--json " + second.string() +
                          " names the file of --junit: each report needs a file of its own");
        }
        // The first report was accepted before the second was refused, yet a stop report must not
        // write it either: the old text stays and "fresh" is not made.
        qel::RunReport stopped;
        stopped.error = "stopped";
        files.write_stop(stopped);
        EXPECT_EQ(qel::read_file(report), "last good\n");
        EXPECT_FALSE(fs::exists(scratch.path() / "fresh"));
    }
    // The five are report, link, hard, dangling and sub. Any temporary file left by one of the
    // rounds above would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()), 5)
        << "nothing begun is left beside them";
}

// Every report path follows its links, to a file there or to none yet; a link is never
// replaced, and a loop or an empty name is one line.
TEST(RunReport, AReportFollowsTheLinkItIsNamedBy) {
    qel::TemporaryDirectory scratch("run-report");
    const fs::path dir = scratch.path();
    qel::write_file(dir / "there", "old\n");
    fs::create_symlink("there", dir / "to-file");
    fs::create_symlink(dir / "made", dir / "dangling");
    fs::create_symlink("dangling", dir / "to-dangling");
    // A link to itself, which can never be resolved to a file.
    fs::create_symlink("loop", dir / "loop");
    // The order counts: "dangling" creates "made", so "to-dangling" then passes through two links
    // to a file that exists and replaces its text.
    const std::vector<std::pair<std::string, fs::path>> followed = {
        {"to-file", dir / "there"}, {"dangling", dir / "made"}, {"to-dangling", dir / "made"}};
    for (const auto &[link, file] : followed) {
        SCOPED_TRACE(link);
        qel::PendingFile pending(dir / link);
        pending.commit("new " + link + "\n");
        // Renaming a finished file over the name given would leave a plain file here and the
        // link's target untouched, so both the link and the target are checked.
        EXPECT_TRUE(fs::is_symlink(dir / link)) << "the link stays";
        EXPECT_EQ(qel::read_file(file), "new " + link + "\n");
    }
    // Both names are refused by the constructor, before there is anything to commit.
    const std::vector<std::pair<fs::path, std::string>> refused = {
        {dir / "loop", "cannot write " + (dir / "loop").string() + ": Too many levels of symbolic links"},
        {"", "an empty name names no file"}};
    for (const auto &[name, message] : refused) {
        try {
            qel::PendingFile pending(name);
            ADD_FAILURE() << "took " << name;
        } catch (const std::runtime_error &error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

}  // namespace
