#include "junit.h"

#include <algorithm>
#include <cstdio>

#include "file_bytes.h"

namespace qel {

namespace {

std::string xml_escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string seconds_text(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds);
    return text;
}

std::string failure_of(const ProgramResult &result) {
    std::string details;
    for (const auto &difference : result.report.differences) {
        details += difference.what + " differs:\n" + difference.detail;
    }
    return "      <failure message=\"" + xml_escaped("differs in " + kinds_of(result.report.differences)) +
           "\" type=\"difference\">" + xml_escaped(details) + "</failure>\n";
}

}  // namespace

void write_junit(const std::filesystem::path &file, const std::vector<ProgramResult> &results) {
    auto failures = std::count_if(results.begin(), results.end(), [](const auto &r) { return !r.passed(); });
    double total = 0;
    for (const auto &result : results) total += result.seconds;
    std::string counts =
        "tests=\"" + std::to_string(results.size()) + "\" failures=\"" + std::to_string(failures) + "\"";

    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites " + counts + ">\n";
    xml += "  <testsuite name=\"qelsuite\" " + counts + " errors=\"0\" skipped=\"0\" time=\"" +
           seconds_text(total) + "\">\n";
    for (const auto &result : results) {
        xml += "    <testcase classname=\"qelsuite\" name=\"" + xml_escaped(result.name) + "\" time=\"" +
               seconds_text(result.seconds) + "\"";
        xml += result.passed() ? "/>\n" : ">\n" + failure_of(result) + "    </testcase>\n";
    }
    xml += "  </testsuite>\n</testsuites>\n";

    write_file(file, xml);
}

}  // namespace qel
