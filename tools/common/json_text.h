// Bytes as the inside of a JSON string.  Valid UTF-8 passes through; quotes, backslashes
// and control bytes are escaped (\n, \r, \t, else \u00XX); a byte that is not part of
// valid UTF-8 reads as the character of the same number, \u0080 to \u00ff, so that
// every byte of the input stays visible and the output is always valid JSON.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// The length of the valid UTF-8 sequence at the start of `bytes`, or 0 when there is none.
inline std::size_t utf8_sequence_length(std::string_view bytes) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    unsigned char lead = at(0);
    if (lead < 0x80) return 1;
    std::size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                         : lead >= 0xe0 && lead <= 0xef ? 3
                         : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                        : 0;
    if (length == 0 || bytes.size() < length) return 0;
    // The second byte's range excludes overlong forms, surrogates and points past U+10FFFF.
    unsigned char low = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
    unsigned char high = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;
    if (at(1) < low || at(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (at(i) < 0x80 || at(i) > 0xbf) return 0;
    }
    return length;
}

inline std::string json_byte(unsigned char byte) {
    switch (byte) {
        case '"': return "\\\"";
        case '\\': return "\\\\";
        case '\n': return "\\n";
        case '\r': return "\\r";
        case '\t': return "\\t";
        default: break;
    }
    if (byte >= 0x20 && byte < 0x7f) return std::string(1, static_cast<char>(byte));
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
    return escaped;
}

// The string quoted: "a\u0001b".
inline std::string json_string(std::string_view bytes) {
    std::string text = "\"";
    while (!bytes.empty()) {
        std::size_t length = utf8_sequence_length(bytes);
        if (length > 1) {
            text += bytes.substr(0, length);
        } else {
            text += json_byte(static_cast<unsigned char>(bytes[0]));
            length = 1;
        }
        bytes.remove_prefix(length);
    }
    return text + "\"";
}

// A member of an object: "name": value, the value already written as JSON.
inline std::string json_member(const char *name, const std::string &value) {
    std::string text = json_string(name);
    text += ": ";
    text += value;
    return text;
}

inline const char *json_bool(bool value) { return value ? "true" : "false"; }

// Strings as one array on one line: ["a", "b"].
inline std::string json_string_array(const std::vector<std::string> &strings) {
    std::string text = "[";
    for (const auto &each : strings) {
        if (text.size() > 1) text += ", ";
        text += json_string(each);
    }
    return text + "]";
}

}  // namespace qel
