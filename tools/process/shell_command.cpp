/*
 * Builds the text of a launch from left to right: an optional leading command, the unset
 * variables, the assignments, the program, its arguments and its input. Values and words go
 * through shell_word, which picks one of three quotings, while variable names and `first` go in as
 * they stand.
 */
#include "shell_command.h"

#include <cstdio>

namespace qel {

namespace {

bool is_plain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_@%+:,./-").find(c) != std::string_view::npos;
}

// Unsigned, since a UTF-8 byte such as 0xc3 would be negative as a signed char and count as below
// 0x20.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

std::string ansi_c_quoted(std::string_view word) {
    std::string text = "$'";
    for (unsigned char c : word) {
        if (is_control(c) || c == '\'' || c == '\\') {
            char escape[8];
            // Three digits in every case, so that a digit after the escape stays apart: a line
            // feed and "1" give \0121.
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            text += escape;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text + "'";
}

}  // namespace

std::string shell_word(std::string_view word) {
    // An empty word must be quoted, or the shell would drop it.
    bool plain = !word.empty();
    for (unsigned char c : word) {
        if (is_control(c)) return ansi_c_quoted(word);
        plain = plain && is_plain(static_cast<char>(c));
    }
    if (plain) return std::string(word);
    std::string text = "'";
    // A quote closes the string, stands escaped, and reopens it: it's becomes 'it'\''s'.
    for (char c : word) text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// Built by appending only: GCC 12 warns falsely at -O3 of a literal added to a temporary.
std::string shell_command(const ProcessSpec &launch, std::string_view first) {
    std::string unset, assignments;
    for (const auto &[name, value] : launch.environment) {
        if (value) {
            assignments.append(name).append("=").append(shell_word(*value)).append(" ");
        } else {
            unset.append(" ").append(name);
        }
    }
    std::string command = "(";
    if (!first.empty()) command.append(first).append("; ");
    if (!unset.empty()) command.append("unset").append(unset).append("; ");
    command.append(assignments).append(shell_word(launch.program));
    for (const auto &argument : launch.arguments) command.append(" ").append(shell_word(argument));
    command.append(" <").append(shell_word(launch.stdin_path.empty() ? "/dev/null" : launch.stdin_path));
    return command.append(")");
}

}  // namespace qel
