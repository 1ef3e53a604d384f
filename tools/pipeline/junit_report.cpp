/*
 * Turns a run's report into one JUnit test suite. Cases that ran, cases that did not and an error
 * of the run each become test case elements, and the counts are gathered in the same pass. One
 * function decides how a case shows, and both the counting and the writing ask it, so the numbers
 * in the header agree with the elements below. The document is put together last, because the
 * counts stand in the opening tags.
 */
#include "junit_report.h"

#include "seconds_text.h"
#include "xml_text.h"

namespace qel {

namespace {

// `tests` includes the failures, errors and skipped cases, so what passed is the remainder.
struct Counts {
    std::size_t tests = 0, failures = 0, errors = 0, skipped = 0;
    double seconds = 0;
};

std::string properties_of(const JunitSuite &suite) {
    if (suite.properties.empty()) return "";
    std::string xml = "    <properties>\n";
    for (const auto &[name, value] : suite.properties)
        xml += "      <property name=\"" + xml_text(name) + "\" value=\"" + xml_text(value) + "\"/>\n";
    return xml + "    </properties>\n";
}

std::string test_case(const JunitSuite &suite, const std::string &group, const std::string &name,
                      double seconds, const std::string &inner) {
    // The group is joined to the suite with a dot: suite "s" and group "g" give "s.g", and a case
    // without a group has the suite's name alone.
    std::string classname = group.empty() ? suite.name : suite.name + "." + group;
    std::string xml = "    <testcase classname=\"" + xml_text(classname) + "\" name=\"" + xml_text(name) +
                      "\" time=\"" + seconds_text(seconds) + "\"";
    // With nothing inside, the element closes itself; otherwise `inner` has to end in a line feed,
    // as the elements built below do.
    return xml + (inner.empty() ? "/>\n" : ">\n" + inner + "    </testcase>\n");
}

// An element with a message and, when it has one, a type and a body.
std::string element(const char *tag, const std::string &message, const std::string &type = "",
                    const std::string &body = "") {
    // Message, type and body are escaped here, so callers pass plain text; the tag is written as
    // it is.
    std::string xml = "      <" + std::string(tag) + " message=\"" + xml_text(message) + "\"";
    if (!type.empty()) xml += " type=\"" + xml_text(type) + "\"";
    if (body.empty()) return xml + "/>\n";
    return xml + ">" + xml_text(body) + "</" + tag + ">\n";
}

// How a case shows: a failure when it fails the run; skipped when it does not, though its
// verdict is a finding (expected, or known to the baseline); else it passed.
enum class CaseElement { passed, failure, skipped };

CaseElement element_of(const CaseReport &report) {
    // Whether the case fails the run is asked first, so a finding that fails it is a failure and
    // never a skipped case.
    if (report.fails) return CaseElement::failure;
    return verdict_row(report.verdict).finding ? CaseElement::skipped : CaseElement::passed;
}

std::string verdict_element(const CaseReport &report) {
    switch (element_of(report)) {
        case CaseElement::passed: return "";
        case CaseElement::failure: return element("failure", report.message, report.kind, report.details);
        case CaseElement::skipped: return element("skipped", report.message);
    }
    return "";
}

std::string inner_element(const CaseReport &report) {
    std::string xml = verdict_element(report);
    // The output is added whatever the verdict, so a passed case that printed something is no
    // longer an empty element.
    if (!report.output.empty()) xml += "      <system-out>" + xml_text(report.output) + "</system-out>\n";
    return xml;
}

// The outer element repeats only the tests and failures; errors, skipped cases and time stand on
// the suite.
std::string document(const JunitSuite &suite, const Counts &counts, const std::string &test_cases) {
    std::string tests =
        "tests=\"" + std::to_string(counts.tests) + "\" failures=\"" + std::to_string(counts.failures) + "\"";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites " + tests + ">\n  <testsuite name=\"" +
           xml_text(suite.name) + "\" " + tests + " errors=\"" + std::to_string(counts.errors) +
           "\" skipped=\"" + std::to_string(counts.skipped) + "\" time=\"" + seconds_text(counts.seconds) +
           "\">\n" + properties_of(suite) + test_cases + "  </testsuite>\n</testsuites>\n";
}

}  // namespace

std::string junit_xml(const RunReport &report) {
    Counts counts;
    std::string test_cases;
    for (const CaseReport &each : report.cases) {
        ++counts.tests;
        // The comparison adds 1 or 0, and a case is at most one of the two, so a passed case shows
        // only in `tests`.
        counts.failures += element_of(each) == CaseElement::failure;
        counts.skipped += element_of(each) == CaseElement::skipped;
        counts.seconds += each.seconds;
        test_cases += test_case(report.suite, each.group, each.name, each.seconds, inner_element(each));
    }
    // Cases not run count as tests too and take 0 seconds, so the suite keeps its size when a run
    // stops early.
    for (const auto &[name, group] : report.not_run) {
        ++counts.tests;
        ++counts.skipped;
        test_cases +=
            test_case(report.suite, group, name, 0, element("skipped", "not run: " + report.not_run_reason));
    }
    // The error belongs to no case, so it gets a test case named after the suite, with no group
    // and the type "run".
    if (!report.error.empty()) {
        ++counts.tests;
        ++counts.errors;
        test_cases +=
            test_case(report.suite, "", report.suite.name, 0, element("error", report.error, "run"));
    }
    return document(report.suite, counts, test_cases);
}

}  // namespace qel
