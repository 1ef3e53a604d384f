// How a tool's report looks on the stream it goes to: colour for the verdicts, and the
// progress line a terminal is shown, only where a person reads a terminal that can show
// them.  `--color=auto` (the default) colours a terminal whose TERM is not "dumb", unless
// NO_COLOR is set; FORCE_COLOR colours a pipe too; `--color=always` and `--color=never`
// have the last word.
#pragma once

#include <string>

#include "verdict.h"

namespace qel {

enum class ColorChoice { automatic, always, never };

// "auto", "always", "never"; throws UsageError naming --color otherwise.
ColorChoice parse_color(const std::string &text);

struct TerminalStyle {
    bool color = false;     // the verdicts in colour
    bool progress = false;  // a progress line rewritten in place ("\r\033[K")
};

// The style for standard output, from the choice, the environment and the stream.
TerminalStyle terminal_style(ColorChoice choice);

// The verdict's label, coloured when asked: passes green, failures red, expected failures
// and accepted calls yellow.  The width pads the label, outside the colour.
std::string verdict_label(Verdict verdict, bool color, std::size_t width = 0);

}  // namespace qel
