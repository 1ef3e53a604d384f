// The expected outcome of one case of a program, read from its directory of expectations
// (PROGRAM/, or PROGRAM/cases/CASE/ for a program run on several inputs):
//   stdout    the exact bytes of standard output (of a failing program: what it printed
//             before the failure)
//   outcome   what the run must leave, at the required and the reference level, side by
//             side (see README, "Expected outcomes")
//   trace     the expected trace
//   stdin     the input, when the program reads any
//   checks    what the program checks, a line; PROGRAM/checks for all its cases
//   accepts/NAME/   another outcome that the required level accepts where the interface
//             leaves the answer open: its stdout, trace and a one-column outcome with `about`
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "data_model.h"

namespace qel {

enum class Level { required, reference };

// "required", "reference", as reports name the levels.
const char *level_name(Level level);

// What one level demands of the run with a result file.
struct Demands {
    std::optional<int> status;         // none: any failure (a status other than 0, or a signal)
    std::optional<std::string> err;    // none: anything; otherwise exactly these bytes
    std::vector<std::string> records;  // the result file's allowed contents
};

// An outcome other than ours that the required level accepts as well.
struct Accepted {
    std::string about;  // what the runtime chose: "readline keeps the \r of a \r\n line end"
    std::string out;
    std::optional<std::string> trace;
    Demands demands;
};

struct Expectation {
    std::string name;     // the case: "minusone", "greeter.empty-line"
    std::string program;  // the program it runs: "minusone", "greeter"
    std::string out;
    std::optional<std::filesystem::path> input;
    std::optional<std::string> trace;
    Demands required;
    Demands reference;
    std::vector<Accepted> accepted;

    // A failing program: stdout and trace need only run up to the failure at the required level.
    bool fails() const { return required.status != 0; }
    const Demands &at(Level level) const { return level == Level::required ? required : reference; }
};

// Throws std::runtime_error naming the file and line that cannot be read.
// Values that differ per data model are taken for the one given.
Expectation load_expectation(const std::filesystem::path &directory, DataModel data_model = own_data_model());

// The case `name` ("greeter.empty-line", or a program's name) under expected_dir.
Expectation load_case(const std::filesystem::path &expected_dir, const std::string &name,
                      DataModel data_model = own_data_model());

// What the program checks, the line of PROGRAM/checks without its line feed; empty when
// it says nothing.  Read only where it is shown (a failure's details, --list -v), so
// that a run that passes reads none.
std::string program_checks(const std::filesystem::path &expected_dir, const std::string &program);

// "greeter" of "greeter.empty-line"; a program's name stands for itself.
std::string program_of(const std::string &case_name);

// Where the expectations of a case lie: PROGRAM/ or PROGRAM/cases/CASE/.
std::filesystem::path case_directory(const std::filesystem::path &expected_dir, const std::string &name);

}  // namespace qel
