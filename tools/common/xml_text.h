// Text made safe inside XML attributes and elements: the five special characters as
// entities, control bytes XML 1.0 cannot carry (all but tab and line feed) as '?'.
// Valid UTF-8 passes through; a byte that is not part of it, as in the JSON writer, reads
// as the character of the same number (&#x80; to &#xff;), so that every byte stays
// visible and the document is always well-formed.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "json_text.h"

namespace qel {

namespace xml {

inline std::string character(unsigned char c) {
    switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        case '\'': return "&apos;";
        case '\t':
        case '\n': return std::string(1, static_cast<char>(c));
        default: break;
    }
    if (c < 0x20) return "?";
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    char reference[8];
    std::snprintf(reference, sizeof reference, "&#x%02x;", c);
    return reference;
}

// U+FFFE and U+FFFF are valid UTF-8 but no XML character.
inline bool is_noncharacter(std::string_view sequence) {
    return sequence == "\xef\xbf\xbe" || sequence == "\xef\xbf\xbf";
}

}  // namespace xml

inline std::string xml_text(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        std::size_t length = utf8_sequence_length(text);
        if (length > 1 && !xml::is_noncharacter(text.substr(0, length))) {
            out += text.substr(0, length);
        } else {
            out += xml::character(static_cast<unsigned char>(text[0]));
            length = 1;
        }
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace qel
