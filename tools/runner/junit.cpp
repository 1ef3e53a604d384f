/*
 * Writes a suite report as one JUnit XML document held in a string. junit_xml counts first,
 * because the counts are attributes of the opening tags, and then appends one test case per
 * result, per program not run and for a run error. inner_element picks what a result's case
 * contains by its verdict, and test_case wraps it. Text is escaped where it is put into the
 * markup, while finished elements are passed on as they are.
 */
#include "junit.h"

#include <algorithm>

#include "finding_text.h"
#include "seconds_text.h"
#include "summary_text.h"
#include "xml_text.h"

namespace qel {

namespace {

// The result is already escaped, once over the whole text, so a caller must not escape it again.
std::string details_of(const ProgramResult &result) {
    std::string details;
    for (const auto &difference : result.differences)
        details += what_text(difference) + " differs:\n" + detail_text(difference);
    if (!result.skipped.empty()) details += "skipped: " + result.skipped + "\n";
    return xml_text(details);
}

// The element inside the test case; empty for a pass.
std::string inner_element(const ProgramResult &result) {
    std::string message = failure_summary(result);
    switch (result.verdict) {
        case Verdict::pass: return "";
        case Verdict::fail:
            return "      <failure message=\"" + xml_text(message) + "\" type=\"difference\">" +
                   details_of(result) + "</failure>\n";
        // An expected failure becomes a skipped element, which is why junit_xml adds this verdict
        // to the skipped count and not to the failures.
        case Verdict::xfail:
            return "      <skipped message=\"" + xml_text("expected to fail: " + message) + "\"/>\n";
        case Verdict::xpass:
            return "      <failure message=\"" + xml_text(xpass_meaning) + "\" type=\"xpass\"/>\n";
        default: return "";
    }
}

// Takes `inner` as finished XML and escapes only the names. An empty `inner` gives a self-closing
// element, which is how a pass is shown.
std::string test_case(const std::string &suite, const std::string &name, double seconds,
                      const std::string &inner) {
    std::string xml = "    <testcase classname=\"" + xml_text(suite) + "\" name=\"" + xml_text(name) +
                      "\" time=\"" + seconds_text(seconds) + "\"";
    return xml + (inner.empty() ? "/>\n" : ">\n" + inner + "    </testcase>\n");
}

}  // namespace

std::string junit_xml(const JunitReport &report) {
    const auto &results = report.results;
    auto count = [&](auto predicate) {
        return static_cast<std::size_t>(std::count_if(results.begin(), results.end(), predicate));
    };
    // Counted by failed_run(), while the failure elements are written by verdict: the two must
    // agree, or the count will not match the cases.
    std::size_t failures = count([](const ProgramResult &r) { return r.failed_run(); });
    std::size_t skipped = count([](const ProgramResult &r) { return r.verdict == Verdict::xfail; });
    std::size_t errors = report.error.empty() ? 0 : 1;
    skipped += report.not_run.size();
    // Must equal the number of test cases appended below. With 5 results, one of them an expected
    // failure, 2 programs not run and an error, tests is 5 + 2 + 1 = 8, skipped is 1 + 2 = 3 and
    // errors is 1.
    std::size_t tests = results.size() + report.not_run.size() + errors;
    double total = 0;
    for (const auto &result : results) total += result.seconds;
    std::string counts =
        "tests=\"" + std::to_string(tests) + "\" failures=\"" + std::to_string(failures) + "\"";

    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites " + counts + ">\n";
    xml += "  <testsuite name=\"" + xml_text(report.suite.name) + "\" " + counts + " errors=\"" +
           std::to_string(errors) + "\" skipped=\"" + std::to_string(skipped) + "\" time=\"" +
           seconds_text(total) + "\">\n";
    xml += junit_properties(report.suite);
    for (const auto &result : results)
        xml += test_case(report.suite.name, result.name, result.seconds, inner_element(result));
    for (const auto &name : report.not_run) {
        xml +=
            test_case(report.suite.name, name, 0,
                      "      <skipped message=\"" + xml_text("not run: " + report.not_run_reason) + "\"/>\n");
    }
    // The error belongs to no program, so its case bears the suite's own name.
    if (errors) {
        xml += test_case(report.suite.name, report.suite.name, 0,
                         "      <error message=\"" + xml_text(report.error) + "\" type=\"run\"/>\n");
    }
    return xml + "  </testsuite>\n</testsuites>\n";
}

}  // namespace qel
