// Which cases a run covers, the same in every tool: every case, or those the command line
// names by name or shell-style pattern, less those an exclusion pattern matches; of those,
// the ones whose name a --filter regular expression finds, less those a --filter-out one
// finds.  A name
// PREFIX.REST belongs to the group PREFIX (a program's cases, an operation's calls), and
// the group's name chooses all of them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"

namespace qel {

struct NameSelection {
    std::vector<std::string> patterns;     // none: every case
    std::vector<std::string> excluded;     // -E: shell-style patterns
    std::vector<std::string> filters;      // --filter: regular expressions, any of them
    std::vector<std::string> filters_out;  // --filter-out: regular expressions
    // The order of the patterns, each case once where a pattern first chose it, instead
    // of the suite's order: for a tool whose report follows what was asked.
    bool in_pattern_order = false;
    bool allow_empty = false;  // --allow-empty: a run that chooses no case is no error
    // --failed-from: only the cases that failed in an earlier report, read when the
    // command line has been read; none: no such choice.
    std::optional<std::filesystem::path> failed_from;
    std::vector<std::string> failed;
};

// The options that choose cases, the same in every tool: -E PATTERN, --filter REGEX,
// --filter-out REGEX, --failed-from REPORT, --allow-empty; their help names the cases by
// `noun` ("programs") and the reports by the tool that wrote them.
std::vector<OptionSpec> selection_options(NameSelection &selection, const std::string &noun,
                                          const std::string &tool);

// Reads the report of --failed-from, when one was named, as `tool`'s (failed_cases.h).
void read_failed_cases(NameSelection &selection, const std::string &tool);

// Checks that the text is a regular expression (ECMAScript, as std::regex reads it);
// throws UsageError naming the option otherwise.
std::string regular_expression(const std::string &option, const std::string &text);

// The group a case belongs to: its name up to the first dot.
std::string group_of(const std::string &name);

// Whether the pattern matches the case's name or its group's.
bool name_matches(const std::string &pattern, const std::string &name);

// The cases chosen, in the order of `all` (or of the patterns).  Throws UsageError for a pattern that matches
// nothing, worded "no NOUN matches 'PATTERN'" with the nearest names, if any are near.
std::vector<std::string> select_names(const std::vector<std::string> &all, const NameSelection &selection,
                                      const std::string &noun);

// Throws UsageError when the run chose no case and the selection does not allow it,
// naming the patterns that left none: "-E '*' leaves no program to run".
void require_cases(std::size_t chosen, const NameSelection &selection, const std::string &noun);

// "no NOUN matches 'NAME'", then the nearest names of the cases and their groups, or a
// pointer to --list.
std::string unknown_name(const std::string &name, const std::vector<std::string> &all,
                         const std::string &noun);

// The names nearest to `name` by edit distance, the closest first (none when nothing is near).
std::vector<std::string> nearest_names(const std::string &name, const std::vector<std::string> &all);

}  // namespace qel
