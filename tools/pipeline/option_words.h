// The words of a tool's environment variable of options (QELSUITE_OPTS, say), split as a
// shell splits a command's words: blanks separate them; inside single quotes every byte
// stands for itself; inside double quotes a backslash keeps its meaning only before
// '"', '\', '$' and '`'; elsewhere a backslash takes the next byte as it is.  Nothing
// is expanded.
#pragma once

#include <string>
#include <vector>

namespace qel {

// The words of `text`; throws UsageError ("QELSUITE_OPTS: a quote is not closed") for
// an unclosed quote or a backslash at the end, naming `variable`.
std::vector<std::string> split_option_words(const std::string &text, const std::string &variable);

// The words of the environment variable (none when it is unset).
std::vector<std::string> environment_words(const std::string &variable);

}  // namespace qel
