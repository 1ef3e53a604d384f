// Which cases a run of the suite covers: every case with expectations, or those the
// command line names by name or shell-style pattern.  A program run on several inputs has
// a case for each, PROGRAM.CASE, and its name stands for all of them.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace qel {

// The cases with a directory of expectations, in the suite's (sorted) order: each program
// without cases, and PROGRAM.CASE for each case of a program that has some.
std::vector<std::string> programs_in(const std::filesystem::path &expected_dir);

// The cases that match any of the patterns, by their name or their program's, in the suite's order.  Throws
// std::invalid_argument naming a pattern that matches nothing, with the nearest names.
std::vector<std::string> select_programs(const std::vector<std::string> &all,
                                         const std::vector<std::string> &patterns);

// The names nearest to `name` by edit distance, the closest first (none when nothing is near).
std::vector<std::string> nearest_names(const std::string &name, const std::vector<std::string> &all);

// A list of names, one a line, with # comments; throws std::runtime_error when the
// file cannot be read or names neither a case nor a program of `all`.  A program's name
// stands for all its cases.
std::set<std::string> read_name_list(const std::filesystem::path &file, const std::vector<std::string> &all);

}  // namespace qel
