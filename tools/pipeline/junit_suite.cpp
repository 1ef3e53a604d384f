/*
 * Writes the suite's properties in their stored order, with names and values escaped for XML
 * attributes.
 */
#include "junit_suite.h"

#include "xml_text.h"

namespace qel {

std::string junit_properties(const JunitSuite &suite) {
    if (suite.properties.empty()) return "";
    std::string xml = "    <properties>\n";
    for (const auto &[name, value] : suite.properties) {
        xml += "      <property name=\"" + xml_text(name) + "\" value=\"" + xml_text(value) + "\"/>\n";
    }
    return xml + "    </properties>\n";
}

}  // namespace qel
