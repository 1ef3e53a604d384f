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
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qel {

// Anything the command line asks that the tool cannot make sense of.  The tool prints
// it as one line with a hint: "qelsuite: unknown option --bogus; try 'qelsuite --help'".
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What --help, the manual page and the bash completion say of an option.  Texts are
// wrapped where they are shown; a line feed in one forces a break.
struct OptionHelp {
    OptionHelp() = default;
    OptionHelp(std::string value_name, std::string what, std::string begins = "")
        : value(std::move(value_name)), text(std::move(what)), section(std::move(begins)) {}

    std::string value;    // the value's name ("DIR", "FILE": completed as paths); empty for a flag
    std::string text;     // what it does
    std::string section;  // the heading of the group of options it begins, if it begins one
};

struct OptionSpec {
    std::vector<std::string> names;  // "-j", "--jobs"
    bool takes_value = false;
    std::function<void(const std::string &value)> apply;  // the value is empty for a flag
    OptionHelp help;
};

// What a tool's help says around its options.
struct ToolHelp {
    std::string operands;     // "[PROGRAM...]"
    std::string summary;      // what the tool is, in a line ("runs the suite's programs")
    std::string description;  // before the options
    std::string notes;        // after them: how values are given, the environment variable
    std::string exit_status;  // every exit status, and when
    std::size_t column = 0;   // where the options' texts begin in --help
    std::string names_from;   // the tool beside it whose --list names its operands; empty: none
};

struct CommandLine {
    std::string tool;                  // "qelsuite"
    std::string environment_variable;  // "QELSUITE_OPTS"; empty: none
    std::vector<OptionSpec> options;
    std::function<void(const std::string &word)> operand;  // a word that is not an option
    bool operands_end_options = false;                     // the first operand and all after it are operands
    ToolHelp help;
};

// A table's rows: a flag that sets `target`; an option whose value `apply` takes; one
// whose value is a path kept in `target`; a flag that runs `apply`.
OptionSpec flag_option(std::vector<std::string> names, OptionHelp help, bool &target);
OptionSpec value_option(std::vector<std::string> names, OptionHelp help,
                        std::function<void(const std::string &)> apply);
OptionSpec path_option(std::vector<std::string> names, OptionHelp help,
                       std::optional<std::filesystem::path> &target);
OptionSpec action_option(std::vector<std::string> names, OptionHelp help, std::function<void()> apply);

// Puts the options given into the table after the option named `after` (at its end when
// no option has that name).
void insert_after(CommandLine &line, const std::string &after, std::vector<OptionSpec> options);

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
// -j takes from 1 to `most_jobs`.
inline constexpr unsigned most_jobs = 1024;
unsigned parse_jobs(const std::string &option, const std::string &text);
std::chrono::nanoseconds parse_seconds(const std::string &option, const std::string &text);
std::size_t parse_count(const std::string &option, const std::string &text);

}  // namespace qel
