// The expected outcome of one program, read from its directory of expectations:
//   stdout    the exact bytes of standard output
//   outcome   "status N", "record HEX...", and "stderr TEXT" (what standard error must
//             contain; without it, standard error must be empty); # starts a comment
//   trace     the expected trace
//   stdin     the input, when the program reads any
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "data_model.h"

namespace qel {

struct Expectation {
    std::string name;
    std::string out;
    int status = 0;
    std::optional<std::string> err_contains;
    std::string record;  // the bytes of the result file
    std::optional<std::filesystem::path> input;
    std::optional<std::string> trace;
};

// Throws std::runtime_error naming the file and line that cannot be read.
// Values that differ per data model are taken for the one given.
Expectation load_expectation(const std::filesystem::path &directory, DataModel data_model = own_data_model());

}  // namespace qel
