// The expected outcome of one program, read from its directory of expectations:
//   stdout    the exact bytes of standard output (of a failing program: what it printed
//             before the failure)
//   outcome   what the run must leave, at the required and the reference level, side by
//             side (see README, "Expected outcomes")
//   trace     the expected trace
//   stdin     the input, when the program reads any
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data_model.h"

namespace qel {

enum class Level { required, reference };

// What one level demands of the run with a result file.
struct Demands {
    std::optional<int> status;         // none: any failure (a status other than 0, or a signal)
    std::optional<std::string> err;    // none: anything; otherwise exactly these bytes
    std::vector<std::string> records;  // the result file's allowed contents
};

struct Expectation {
    std::string name;
    std::string out;
    std::optional<std::filesystem::path> input;
    std::optional<std::string> trace;
    Demands required;
    Demands reference;

    // A failing program: stdout and trace need only run up to the failure at the required level.
    bool fails() const { return required.status != 0; }
    const Demands &at(Level level) const { return level == Level::required ? required : reference; }
};

// Throws std::runtime_error naming the file and line that cannot be read.
// Values that differ per data model are taken for the one given.
Expectation load_expectation(const std::filesystem::path &directory, DataModel data_model = own_data_model());

// Reads only the outcome file: what the suite needs to select programs by their ending.
void read_outcome(const std::filesystem::path &file, Expectation &expectation);

}  // namespace qel
