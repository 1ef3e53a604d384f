// Checks one program: runs it, judges the runs at both levels, gives the verdict at
// the level asked and keeps the output of the runs when asked to.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "expectation.h"
#include "result.h"
#include "runs.h"

namespace qel {

struct Judging {
    Level level = Level::reference;
    std::set<std::string> expected_failures;  // names: their failure does not fail the suite
    std::optional<std::filesystem::path> keep_dir;
    bool keep_all = false;  // keep the output of every program, not only of those that failed
};

ProgramResult check_program(const Expectation &expected, const RunSettings &settings, const Judging &judging);

}  // namespace qel
