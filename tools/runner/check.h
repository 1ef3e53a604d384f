// Checks one program: runs it, judges the runs at both levels, gives the verdict at
// the level asked, and keeps in the result what the runs left.
#pragma once

#include <set>
#include <string>

#include "expectation.h"
#include "result.h"
#include "runs.h"

namespace qel {

struct Judging {
    Level level = Level::reference;
    std::set<std::string> expected_failures;  // names: their failure does not fail the suite
};

ProgramResult check_program(const Expectation &expected, const RunSettings &settings, const Judging &judging);

}  // namespace qel
