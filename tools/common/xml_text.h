// Text made safe inside XML attributes and elements: the five special characters as
// entities, and control bytes XML 1.0 cannot carry (all but tab and line feed) as '?'.
#pragma once

#include <string>

namespace qel {

inline std::string xml_text(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            case '\t':
            case '\n': out += c; break;
            default: out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
        }
    }
    return out;
}

}  // namespace qel
