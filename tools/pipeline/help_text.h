// What a tool prints for --help, made from its table of options: the usage line, the
// description, each option under its group's heading, the notes and the exit statuses.
#pragma once

#include <string>

#include "command_line.h"

namespace qel {

std::string help_text(const CommandLine &line);

// "-j, --jobs N": an option's names and its value, as --help and the manual page show them.
std::string option_label(const OptionSpec &option);

// The options of the table that say nothing of themselves (no text, or a value that
// --help would not name), one a line; empty when every option is described.
std::string undescribed_options(const CommandLine &line);

}  // namespace qel
