#include "finding_text.h"

#include "difference.h"
#include "escape.h"

namespace qel {

namespace {

constexpr const char *indent = "    ";

std::string comparison(const Difference &difference) {
    switch (difference.compared) {
        case Compared::nothing: return "";
        case Compared::bytes: return describe_text_difference(difference.expected, difference.actual);
        case Compared::values: {
            std::string text = indent;
            text += "expected ";
            text += difference.expected;
            if (difference.ours) text += " (ours)";
            if (!difference.actual_told) {
                text += ", got ";
                text += difference.actual;
            }
            return text + "\n";
        }
    }
    return "";
}

}  // namespace

std::string detail_text(const Difference &difference) {
    std::string text;
    for (const auto &note : difference.notes) {
        text += indent;
        text += note;
        text += '\n';
    }
    text += comparison(difference);
    if (!difference.later_stderr.empty()) {
        text += indent;
        text += "its stderr: ";
        text += visible(difference.later_stderr);
        text += difference.later_stderr_cut ? "...\n" : "\n";
    }
    return text;
}

std::string detail_first_line(const Difference &difference) {
    std::string text = detail_text(difference);
    std::string line = text.substr(0, text.find('\n'));
    auto start = line.find_first_not_of(' ');
    return start == std::string::npos ? "" : line.substr(start);
}

}  // namespace qel
