#include "probe_junit.h"

#include <algorithm>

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
            default:
                // XML 1.0 has no way to write other control bytes.
                if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') {
                    out += '?';
                } else {
                    out += c;
                }
        }
    }
    return out;
}

}  // namespace

std::string probe_junit(const std::vector<ProbeCase> &cases, const std::vector<ProbeResult> &results) {
    auto findings = std::count_if(results.begin(), results.end(),
                                  [](const ProbeResult &result) { return result.verdict != Verdict::clean; });
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n  <testsuite name=\"qelprobe\" tests=\"" +
        std::to_string(cases.size()) + "\" failures=\"" + std::to_string(findings) + "\">\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ProbeCase &probe = cases[i];
        const ProbeResult &result = results[i];
        xml += "    <testcase classname=\"qelprobe." + xml_escaped(probe.operation) + "\" name=\"" +
               xml_escaped(probe.name) + "\"";
        if (result.verdict == Verdict::clean) {
            xml += "/>\n";
            continue;
        }
        std::string verdict = verdict_name(result.verdict);
        xml += ">\n      <failure type=\"" + xml_escaped(verdict) + "\" message=\"" +
               xml_escaped(verdict + ": " + result.what_happened) + "\">" +
               xml_escaped(probe.operation + "(" + probe.arguments + "), " + probe.meaning + ": " +
                           result.what_happened) +
               "</failure>\n    </testcase>\n";
    }
    return xml + "  </testsuite>\n</testsuites>\n";
}

}  // namespace qel
