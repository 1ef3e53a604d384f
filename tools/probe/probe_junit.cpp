#include "probe_junit.h"

#include <algorithm>

#include "xml_text.h"

namespace qel {

std::string probe_junit(const std::vector<ProbeCase> &cases, const std::vector<ProbeResult> &results) {
    auto findings = std::count_if(results.begin(), results.end(),
                                  [](const ProbeResult &result) { return result.verdict != Verdict::clean; });
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n  <testsuite name=\"qelprobe\" tests=\"" +
        std::to_string(cases.size()) + "\" failures=\"" + std::to_string(findings) + "\">\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ProbeCase &probe = cases[i];
        const ProbeResult &result = results[i];
        xml += "    <testcase classname=\"qelprobe." + xml_text(probe.operation) + "\" name=\"" +
               xml_text(probe.name) + "\"";
        if (result.verdict == Verdict::clean) {
            xml += "/>\n";
            continue;
        }
        std::string verdict = verdict_name(result.verdict);
        xml += ">\n      <failure type=\"" + xml_text(verdict) + "\" message=\"" +
               xml_text(verdict + ": " + result.what_happened) + "\">" +
               xml_text(probe.operation + "(" + probe.arguments + "), " + probe.meaning + ": " +
                        result.what_happened) +
               "</failure>\n    </testcase>\n";
    }
    return xml + "  </testsuite>\n</testsuites>\n";
}

}  // namespace qel
