/*
 * Turns the probe's results into a JUnit document with a single suite. probe_junit writes the test
 * cases and adds up the counts in one pass, and document wraps them last, because the counts stand
 * in the opening tags. inner_element decides whether a case shows as passed, skipped or failed.
 * probe_error_junit uses the same wrapper for a lone test case in error.
 */
#include "probe_junit.h"

#include <algorithm>

#include "seconds_text.h"
#include "xml_text.h"

namespace qel {

namespace {

// tests covers every test case written, so failures, errors and skipped are parts of it, not
// additions to it.
struct Counts {
    std::size_t tests = 0, failures = 0, errors = 0, skipped = 0;
    std::chrono::nanoseconds time{};
};

// The suite's name is escaped here, so callers pass it raw; test_cases goes in as it is and must
// already be escaped XML.
std::string document(const JunitSuite &suite, const Counts &counts, const std::string &test_cases) {
    std::string tests =
        "tests=\"" + std::to_string(counts.tests) + "\" failures=\"" + std::to_string(counts.failures) + "\"";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites " + tests + ">\n  <testsuite name=\"" +
           xml_text(suite.name) + "\" " + tests + " errors=\"" + std::to_string(counts.errors) +
           "\" skipped=\"" + std::to_string(counts.skipped) + "\" time=\"" + seconds_text(counts.time) +
           "\">\n" + junit_properties(suite) + test_cases + "  </testsuite>\n</testsuites>\n";
}

// The element inside a case's test case; empty for one that passes clean.
std::string inner_element(const ProbeCase &probe, const ProbeResult &result, const Standing &standing) {
    std::string verdict = verdict_name(result.verdict);
    std::string call =
        probe.operation + "(" + probe.arguments + "), " + probe.meaning + ": " + result.what_happened;
    // Tested before fails(), so a finding the baseline holds becomes a skip whatever else its
    // standing says.
    if (standing.known_finding())
        return "      <skipped message=\"" +
               xml_text("known: " + verdict + " in the baseline: " + result.what_happened) + "\"/>\n";
    if (!standing.fails()) return "";
    // With a baseline the type tells how the class changed; without one it is the class itself.
    std::string type = standing.expected ? standing.change() : verdict;
    std::string message = verdict + ": " + result.what_happened;
    if (standing.expected)
        message += " (" + std::string(verdict_name(*standing.expected)) + " in the baseline)";
    return "      <failure type=\"" + xml_text(type) + "\" message=\"" + xml_text(message) + "\">" +
           xml_text(call) + "</failure>\n";
}

}  // namespace

std::string probe_junit(const std::vector<ProbeCase> &cases, const std::vector<ProbeResult> &results,
                        const std::vector<Standing> &standings, const JunitSuite &suite,
                        const std::vector<std::string> &not_run, const std::string &not_run_reason) {
    Counts counts;
    std::string test_cases;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ProbeResult &result = results[i];
        ++counts.tests;
        // Each bool adds 0 or 1. The counts match the elements only while no standing is both
        // failing and a known finding, since inner_element writes one element at most.
        counts.failures += standings[i].fails();
        counts.skipped += standings[i].known_finding();
        counts.time += result.elapsed;
        std::string inner = inner_element(cases[i], result, standings[i]);
        test_cases += "    <testcase classname=\"" + xml_text(suite.name + "." + cases[i].operation) +
                      "\" name=\"" + xml_text(cases[i].name) + "\" time=\"" + seconds_text(result.elapsed) +
                      "\"";
        test_cases += inner.empty() ? "/>\n" : ">\n" + inner + "    </testcase>\n";
    }
    // Only names are at hand for these, so the operation is cut from the name:
    // "qel_array_sub.index-count" gives "qel_array_sub", the same classname its siblings that ran
    // have. A name without a dot is used whole.
    for (const std::string &name : not_run) {
        ++counts.tests;
        ++counts.skipped;
        test_cases += "    <testcase classname=\"" +
                      xml_text(suite.name + "." + name.substr(0, name.find('.'))) + "\" name=\"" +
                      xml_text(name) + "\" time=\"0.000\">\n      <skipped message=\"" +
                      xml_text("not run: " + not_run_reason) + "\"/>\n    </testcase>\n";
    }
    return document(suite, counts, test_cases);
}

std::string probe_error_junit(const std::string &why, const JunitSuite &suite) {
    Counts counts;
    counts.tests = 1;
    counts.errors = 1;
    std::string name = xml_text(suite.name);
    // Takes the suite itself, not the escaped name above, which would be escaped twice.
    return document(suite, counts,
                    "    <testcase classname=\"" + name + "\" name=\"" + name +
                        "\" time=\"0.000\">\n"
                        "      <error type=\"cannot run\" message=\"" +
                        xml_text(why) + "\"/>\n    </testcase>\n");
}

}  // namespace qel
