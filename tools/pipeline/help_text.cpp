#include "help_text.h"

#include <sstream>

namespace qel {

namespace {

constexpr std::size_t help_width = 86;

// The text's words in lines of at most `width` bytes (a longer word has a line of its
// own); a line feed in the text always breaks.  The first line begins after `first`
// bytes already written, the others after `indent` blanks.
std::string wrapped(const std::string &text, std::size_t first, std::size_t indent,
                    std::size_t width = help_width) {
    std::string out;
    std::size_t used = first;
    bool line_empty = true;
    std::istringstream lines(text);
    bool first_line = true;
    for (std::string line; std::getline(lines, line);) {
        if (!first_line) {
            out += "\n" + std::string(indent, ' ');
            used = indent;
            line_empty = true;
        }
        first_line = false;
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            if (!line_empty && used + 1 + word.size() > width) {
                out += "\n" + std::string(indent, ' ');
                used = indent;
                line_empty = true;
            }
            if (!line_empty) {
                out += ' ';
                ++used;
            }
            out += word;
            used += word.size();
            line_empty = false;
        }
    }
    return out + "\n";
}

std::string option_entry(const OptionSpec &option, std::size_t column) {
    std::string label = "  " + option_label(option);
    std::string gap = label.size() + 2 <= column ? std::string(column - label.size(), ' ') : "  ";
    return label + gap + wrapped(option.help.text, label.size() + gap.size(), column);
}

}  // namespace

std::string option_label(const OptionSpec &option) {
    std::string label;
    for (const auto &name : option.names) label += (label.empty() ? "" : ", ") + name;
    return option.help.value.empty() ? label : label + " " + option.help.value;
}

std::string help_text(const CommandLine &line) {
    const ToolHelp &help = line.help;
    std::string text = "usage: " + line.tool + " [OPTION...] " + help.operands + "\n";
    text += wrapped(help.description, 0, 0);
    for (const auto &option : line.options) {
        if (!option.help.section.empty())
            text += "\n" + option.help.section + ":\n";
        else if (&option == &line.options.front())
            text += "\n";
        text += option_entry(option, help.column);
    }
    text += "\n" + wrapped(help.notes, 0, 0);
    text += "\n" + wrapped("Exit status: " + help.exit_status, 0, 0);
    return text;
}

std::string undescribed_options(const CommandLine &line) {
    std::string names;
    for (const auto &option : line.options) {
        if (option.help.text.empty() || option.help.value.empty() == option.takes_value)
            names += option_label(option) + "\n";
    }
    return names;
}

}  // namespace qel
