#include "manual_page.h"

#include <algorithm>
#include <cctype>

#include "help_text.h"

namespace qel {

namespace {

// Text as roff reads it literally: backslashes and hyphens escaped (so that options
// copied from the page work), a line never starting with a control character, and a
// line feed of the text a paragraph break.
std::string roff(const std::string &text) {
    std::string out;
    bool line_start = true;
    for (char c : text) {
        if (line_start && (c == '.' || c == '\'')) out += "\\&";
        line_start = c == '\n';
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else if (c == '\n')
            out += "\n.br\n";
        else
            out += c;
    }
    return out;
}

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// "\fB\-j\fR, \fB\-\-jobs\fR \fIN\fR"
std::string option_title(const OptionSpec &option) {
    std::string title;
    for (const auto &name : option.names)
        title += (title.empty() ? "" : ", ") + ("\\fB" + roff(name) + "\\fR");
    return option.help.value.empty() ? title : title + " \\fI" + roff(option.help.value) + "\\fR";
}

std::string options_section(const CommandLine &line) {
    std::string page = ".SH OPTIONS\n";
    for (const auto &option : line.options) {
        if (!option.help.section.empty()) page += ".SS " + roff(option.help.section) + "\n";
        page += ".TP\n" + option_title(option) + "\n" + roff(option.help.text) + "\n";
    }
    return page + ".PP\n" + roff(line.help.notes) + "\n";
}

}  // namespace

std::string manual_page(const CommandLine &line, const std::vector<std::string> &see_also) {
    const ToolHelp &help = line.help;
    std::string page =
        ".TH " + upper(line.tool) + " 1 \"\" \"" + line.tool + " " + QEL_VERSION + "\" \"User Commands\"\n";
    page += ".nh\n.ad l\n";  // option names are neither hyphenated nor stretched apart
    page += ".SH NAME\n" + line.tool + " \\- " + roff(help.summary) + "\n";
    page += ".SH SYNOPSIS\n.B " + line.tool + "\n[\\fIOPTION\\fR...] " + roff(help.operands) + "\n";
    page += ".SH DESCRIPTION\n" + roff(help.description) + "\n";
    page += options_section(line);
    page += ".SH EXIT STATUS\n" + roff(help.exit_status) + "\n";
    if (!line.environment_variable.empty())
        page += ".SH ENVIRONMENT\n.TP\n.B " + line.environment_variable +
                "\noptions, split at blanks, read before those of the command line\n";
    std::string others;
    for (const auto &tool : see_also) others += (others.empty() ? "" : ",\n") + ("\\fB" + tool + "\\fR(1)");
    if (!others.empty()) page += ".SH SEE ALSO\n" + others + "\n";
    return page;
}

}  // namespace qel
