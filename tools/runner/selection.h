// Which programs a run of the suite covers: every program with expectations, or those
// the command line names by name or shell-style pattern.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace qel {

// The programs with a directory of expectations, in the suite's (sorted) order.
std::vector<std::string> programs_in(const std::filesystem::path &expected_dir);

// The programs that match any of the patterns, in the suite's order.  Throws
// std::invalid_argument naming a pattern that matches nothing, with the nearest names.
std::vector<std::string> select_programs(const std::vector<std::string> &all,
                                         const std::vector<std::string> &patterns);

// The names nearest to `name` by edit distance, the closest first (none when nothing is near).
std::vector<std::string> nearest_names(const std::string &name, const std::vector<std::string> &all);

// A list of names, one a line, with # comments; throws std::runtime_error when the
// file cannot be read or names a program that is not in `all`.
std::set<std::string> read_name_list(const std::filesystem::path &file, const std::vector<std::string> &all);

}  // namespace qel
