/*
 * Finds where two texts part and quotes the lines around that place from each. A caller can first
 * cut long texts with shown_part and then pass the cut texts together with their full sizes to
 * describe_text_difference. Because a cut text still starts at the beginning, its offsets and line
 * numbers are those of the whole. lines_of splits the texts into views, so the texts must outlive
 * the report being built.
 */
#include "text_difference.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "escape.h"

namespace qel {

namespace {

constexpr std::size_t context_lines = 2;

// Lines with their line feeds kept, so that a missing last line feed shows.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        // The line feed belongs to its line: "a\nb" gives "a\n" and "b". An empty text gives no
        // lines.
        std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

// A line made visible, cut to a readable length around `column` (where the texts part).
// A line that the text's kept part cuts short is at least as long as what was kept.
std::string shown_line(std::string_view line, std::size_t column, bool cut_short) {
    constexpr std::size_t before = 30, width = 80;
    // Keeps up to 30 bytes before the column: in a line of 200 bytes with column 100, bytes 70 to
    // 149 are shown. A line of at most 80 bytes is shown whole. The width counts bytes before
    // escaping, so the result can be longer.
    std::size_t first = column > before ? column - before : 0;
    if (line.size() <= width) first = 0;
    std::string_view part = line.substr(first, width);
    std::string text = visible(part);
    if (first > 0) text = "..." + text;
    if (cut_short) return text + "... (more than " + std::to_string(line.size()) + " bytes)";
    if (first + part.size() < line.size()) text += "... (" + std::to_string(line.size()) + " bytes)";
    return text;
}

struct ShownText {
    const char *label;
    std::vector<std::string_view> lines;
    bool cut_short;  // the text goes on past its last line kept
};

void show_lines(std::string &out, const ShownText &shown, std::size_t first, std::size_t last,
                std::size_t differing, std::size_t column) {
    out += "    ";
    out += shown.label;
    out += ":\n";
    const auto &lines = shown.lines;
    for (std::size_t i = first; i < last; ++i) {
        out += i == differing ? "    > " : "      ";
        out += std::to_string(i + 1) + " ";
        // A last line that ends in a line feed is complete even if the text goes on after it. The
        // index test comes first, so lines[i] is not read past the end.
        bool cut_short = shown.cut_short && i + 1 == lines.size() && !lines[i].ends_with('\n');
        out += i < lines.size() ? shown_line(lines[i], i == differing ? column : 0, cut_short)
                                : "(no such line)";
        out += '\n';
    }
}

}  // namespace

std::size_t first_difference_of(std::string_view expected, std::string_view actual) {
    // With both ends given, mismatch stops at the end of the shorter text.
    auto mismatch = std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
    return static_cast<std::size_t>(mismatch.first - expected.begin());
}

std::string_view shown_part(std::string_view text, std::size_t first_difference) {
    std::size_t end = std::min(first_difference, text.size());
    // Three rounds: the first reaches the end of the differing line, the next two add the lines of
    // context after it.
    for (std::size_t line = 0; line <= context_lines && end < text.size(); ++line) {
        std::size_t line_feed = text.find('\n', end);
        end = line_feed == std::string_view::npos ? text.size() : line_feed + 1;
    }
    // The cap matters for very long lines, which would otherwise be kept whole.
    return text.substr(0, std::min(end, first_difference + shown_bytes_past_difference));
}

std::string describe_text_difference(std::string_view expected, std::string_view actual,
                                     std::size_t expected_size, std::size_t actual_size) {
    std::size_t offset = first_difference_of(expected, actual);
    auto expected_lines = lines_of(expected);
    auto actual_lines = lines_of(actual);
    // The texts are equal up to the offset, so the line feeds counted before it give the
    // zero-based index of the differing line in both.
    auto differing = static_cast<std::size_t>(std::count(expected.begin(), expected.begin() + offset, '\n'));
    std::size_t first = differing > context_lines ? differing - context_lines : 0;
    std::size_t last =
        std::min(std::max(expected_lines.size(), actual_lines.size()), differing + context_lines + 1);
    // Keeps the differing line in the range when neither text has it: for two empty texts last
    // would be 0, and now one "(no such line)" is shown for each.
    last = std::max(last, differing + 1);
    auto line_start = expected.substr(0, offset).rfind('\n');
    // For "ab\ncd" and offset 4 the line feed is at 2, so the column is 1, the "d".
    std::size_t column = line_start == std::string_view::npos ? offset : offset - line_start - 1;

    std::string out = "    first difference at byte " + std::to_string(offset) + " (line " +
                      std::to_string(differing + 1) + "); " + std::to_string(expected_size) +
                      " bytes expected, " + std::to_string(actual_size) + " bytes seen\n";
    show_lines(out, {"expected", expected_lines, expected_size > expected.size()}, first, last, differing,
               column);
    show_lines(out, {"actual", actual_lines, actual_size > actual.size()}, first, last, differing, column);
    return out;
}

std::string hex_bytes(std::string_view bytes) {
    std::string out;
    // Taken as unsigned char, since a negative char would be widened and print as ffffffff instead
    // of ff.
    for (unsigned char byte : bytes) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x ", byte);
        out += hex;
    }
    return out + "(" + std::to_string(bytes.size()) + (bytes.size() == 1 ? " byte)" : " bytes)");
}

}  // namespace qel
