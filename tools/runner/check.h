// Checks one program: runs it, judges the runs at both levels, gives the verdict at
// the level asked, and keeps in the result what the runs left.
#pragma once

#include <map>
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
    // --reference-runtime: the environment of the runs of the runtime that the reference
    // level is judged against, in place of our expected outcome; none: ours.
    std::optional<std::map<std::string, std::optional<std::string>>> reference_environment;
};

ProgramResult check_program(const Expectation &expected, const RunSettings &settings, const Judging &judging);

}  // namespace qel
