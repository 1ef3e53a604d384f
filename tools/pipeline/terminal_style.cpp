/*
 * Settles from the choice, the environment and standard output whether verdicts are coloured, then
 * builds their labels. An explicit choice wins, then NO_COLOR, then FORCE_COLOR or a capable
 * terminal. The progress line depends on the terminal alone, so --color=never does not remove it.
 */
#include "terminal_style.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "command_line.h"

namespace qel {

namespace {

bool is_set(const char *variable) {
    const char *value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// "0" does not force colour, but does not forbid it on a terminal either.
bool forced() {
    const char *value = std::getenv("FORCE_COLOR");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

// An unset TERM counts as capable.
bool capable_terminal() {
    const char *term = std::getenv("TERM");
    return isatty(STDOUT_FILENO) && !(term != nullptr && std::strcmp(term, "dumb") == 0);
}

const char *color_of(Verdict verdict) {
    switch (verdict) {
        case Verdict::pass:
        case Verdict::clean: return "\033[32m";
        case Verdict::xfail:
        case Verdict::accepted: return "\033[33m";
        default: return "\033[31m";
    }
}

}  // namespace

ColorChoice parse_color(const std::string &text) {
    if (text == "auto") return ColorChoice::automatic;
    if (text == "always") return ColorChoice::always;
    if (text == "never") return ColorChoice::never;
    throw UsageError("--color: '" + text + "' is not auto, always or never");
}

TerminalStyle terminal_style(ColorChoice choice) {
    bool terminal = capable_terminal();
    bool color = choice == ColorChoice::always ||
                 (choice == ColorChoice::automatic && !is_set("NO_COLOR") && (forced() || terminal));
    return {color, terminal};
}

std::string verdict_label(Verdict verdict, bool color, std::size_t width) {
    std::string label = verdict_name(verdict);
    // The sizes are unsigned, so a label longer than the width must not reach the subtraction.
    // PASS at width 6 gets two blanks.
    std::string padding(label.size() < width ? width - label.size() : 0, ' ');
    if (!color) return label + padding;
    return color_of(verdict) + label + "\033[0m" + padding;
}

}  // namespace qel
