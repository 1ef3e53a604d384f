// One command-line reader for every tool: the options each tool takes are a table, and
// every tool reads it with the same habits.  A long option takes its value as
// `--opt value` or `--opt=value`, a short one as `-j N` or `-jN`, short flags run together
// as `-xv`; `--` ends the options.
// The tool's own environment variable (QELSUITE_OPTS, say) holds options only, split as
// a shell splits words (option_words.h) and read as a whole of their own before the
// command line's, so that the command line has the last word.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qel {

// Anything the command line asks that the tool cannot make sense of.  The tool prints
// it as one line with a hint: "qelsuite: unknown option --bogus; try 'qelsuite --help'".
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct OptionSpec {
    std::vector<std::string> names;  // "-j", "--jobs"
    bool takes_value = false;
    std::function<void(const std::string &value)> apply;  // the value is empty for a flag
};

struct CommandLine {
    std::string tool;                  // "qelsuite"
    std::string environment_variable;  // "QELSUITE_OPTS"; empty: none
    std::vector<OptionSpec> options;
    std::function<void(const std::string &word)> operand;  // a word that is not an option
    bool operands_end_options = false;                     // the first operand and all after it are operands
};

// Throws UsageError for an unknown option, a missing value, or a value given to a flag,
// and for an operand or `--` in the environment variable; an error in the variable's
// words names it ("QELSUITE_OPTS: --junit needs a value").  Whatever an apply or operand
// throws passes through.
void read_command_line(const CommandLine &line, int argc, char **argv);

// "TOOL: MESSAGE; try 'TOOL --help'" on standard error.
void report_usage_error(const std::string &tool, const std::string &message);

// "TOOL VERSION" on standard output.
void print_version(const std::string &tool);

// The values every tool reads the same way; each throws UsageError naming the option.
unsigned parse_jobs(const std::string &option, const std::string &text);
std::chrono::nanoseconds parse_seconds(const std::string &option, const std::string &text);
std::size_t parse_count(const std::string &option, const std::string &text);

}  // namespace qel
