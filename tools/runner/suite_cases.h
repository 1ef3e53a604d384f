// The suite's cases as its expectations hold them.  A program run on several inputs has
// a case for each, PROGRAM.CASE, and its name stands for all of them.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "expectation.h"
#include "options.h"

namespace qel {

// The cases with a directory of expectations, in the suite's (sorted) order: each program
// without cases, and PROGRAM.CASE for each case of a program that has some.
std::vector<std::string> programs_in(const std::filesystem::path &expected_dir);

// A list of names, one a line, with # comments; throws std::runtime_error when the
// file cannot be read or names neither a case nor a program of `all`.  A program's name
// stands for all its cases.
std::set<std::string> read_name_list(const std::filesystem::path &file, const std::vector<std::string> &all);

// The expectations of the cases the options choose among `all`, in order.
std::vector<Expectation> load_chosen(const Options &options, const std::vector<std::string> &all);

// Each program the expectations name that exists, once, however many cases run it.
std::vector<std::filesystem::path> existing_programs(const Options &options,
                                                     const std::vector<Expectation> &expectations);

// For --list: a case a line, with the libraries its program links; with -v, what its
// program checks on a line of its own below.
std::string case_listing(const Options &options, const std::vector<Expectation> &expectations);

}  // namespace qel
