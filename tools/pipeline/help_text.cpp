/*
 * Builds a tool's --help text from its table of options, and lists the options that the table
 * describes incompletely. Running text goes through a word filler that counts the bytes already on
 * the line, so a description continues after its option's label and its later lines hang under the
 * description column. Line feeds in the source text are kept, while runs of blanks between words
 * shrink to one.
 */
#include "help_text.h"

#include <sstream>

namespace qel {

namespace {

constexpr std::size_t help_width = 86;

// Fills lines with words, each line at most help_width bytes (a longer word has a line
// of its own), the lines after the first indented.
class Filler {
  public:
    // The line counts as empty although `used` bytes stand on it, so the first word gets neither a
    // space nor a break before it.
    Filler(std::size_t used, std::size_t indent) : used_(used), indent_(indent) {}

    void add(const std::string &word) {
        // With 80 bytes used, a word of five still fits (80 + 1 + 5 = 86) and one of six goes to
        // the next line.
        if (!empty_ && used_ + 1 + word.size() > help_width) line_break();
        if (!empty_) {
            out_ += ' ';
            ++used_;
        }
        out_ += word;
        used_ += word.size();
        empty_ = false;
    }

    void line_break() {
        out_ += "\n" + std::string(indent_, ' ');
        used_ = indent_;
        empty_ = true;
    }

    std::string text() const { return out_ + "\n"; }

  private:
    std::string out_;
    std::size_t used_;
    std::size_t indent_;
    bool empty_ = true;
};

// The text in filled lines, the first beginning after `first` bytes already written;
// a line feed in the text always breaks.
std::string wrapped(const std::string &text, std::size_t first, std::size_t indent) {
    Filler filler(first, indent);
    std::istringstream lines(text);
    bool first_line = true;
    for (std::string line; std::getline(lines, line); first_line = false) {
        if (!first_line) filler.line_break();
        std::istringstream words(line);
        for (std::string word; words >> word;) filler.add(word);
    }
    return filler.text();
}

std::string option_entry(const OptionSpec &option, std::size_t column) {
    std::string label = "  " + option_label(option);
    // With a column of 24, a label of 22 bytes gets two blanks and meets it; one of 23 also gets
    // two, so its text starts at 25 while its later lines keep to 24.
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
        // An option without a section stays under the last heading; only the first in the table
        // needs a blank line of its own then.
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
        // The equality holds in both mismatches: a value that is taken but not named, and one that
        // is named but not taken.
        if (option.help.text.empty() || option.help.value.empty() == option.takes_value)
            names += option_label(option) + "\n";
    }
    return names;
}

}  // namespace qel
