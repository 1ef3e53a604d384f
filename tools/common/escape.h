// Bytes made visible: C-style escapes, so that line feeds, carriage returns, trailing
// blanks (inside the quotes) and control bytes can all be seen.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace qel {

inline std::string escape_byte(unsigned char byte, char quote) {
    switch (byte) {
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        case '\\': return "\\\\";
        default: break;
    }
    if (quote != '\0' && byte == static_cast<unsigned char>(quote)) return std::string("\\") + quote;
    if (byte < 0x20 || byte >= 0x7f) {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", byte);
        return hex;
    }
    return std::string(1, static_cast<char>(byte));
}

// Quoted: "a\tb\n".
inline std::string visible(std::string_view bytes, char quote = '"') {
    std::string text(1, quote);
    for (char c : bytes) text += escape_byte(static_cast<unsigned char>(c), quote);
    return text + quote;
}

// Escaped the same way, unquoted, for a name or a message within a line: plain text
// stays as it is, and nothing can break the line or reach the terminal as a command.
inline std::string visible_inline(std::string_view bytes) {
    std::string text;
    for (char c : bytes) text += escape_byte(static_cast<unsigned char>(c), '\0');
    return text;
}

}  // namespace qel
