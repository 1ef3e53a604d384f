#include "junit.h"

#include <algorithm>
#include <cstdio>

#include "xml_text.h"

namespace qel {

namespace {

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

std::string details_of(const ProgramResult &result) {
    std::string details;
    for (const auto &difference : result.differences)
        details += difference.what + " differs:\n" + difference.detail;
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
        case Verdict::xfail:
            return "      <skipped message=\"" + xml_text("expected to fail: " + message) + "\"/>\n";
        case Verdict::xpass:
            return "      <failure message=\"passed, though listed as expected to fail\" type=\"xpass\"/>\n";
    }
    return "";
}

}  // namespace

std::string junit_xml(const std::vector<ProgramResult> &results) {
    auto count = [&](Verdict verdict) {
        return std::to_string(std::count_if(results.begin(), results.end(),
                                            [&](const ProgramResult &r) { return r.verdict == verdict; }));
    };
    auto failures = std::to_string(
        std::count_if(results.begin(), results.end(), [](const ProgramResult &r) { return r.failed_run(); }));
    double total = 0;
    for (const auto &result : results) total += result.seconds;
    std::string counts = "tests=\"" + std::to_string(results.size()) + "\" failures=\"" + failures + "\"";

    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites " + counts + ">\n";
    xml += "  <testsuite name=\"qelsuite\" " + counts + " errors=\"0\" skipped=\"" + count(Verdict::xfail) +
           "\" time=\"" + seconds_text(total) + "\">\n";
    for (const auto &result : results) {
        std::string inner = inner_element(result);
        xml += "    <testcase classname=\"qelsuite\" name=\"" + xml_text(result.name) + "\" time=\"" +
               seconds_text(result.seconds) + "\"";
        xml += inner.empty() ? "/>\n" : ">\n" + inner + "    </testcase>\n";
    }
    return xml + "  </testsuite>\n</testsuites>\n";
}

}  // namespace qel
