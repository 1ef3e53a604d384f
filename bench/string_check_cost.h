// What libqelrt's check of one string costs (callgrind): the check loop run for two
// numbers of checks, the difference divided by the checks between them.  A string that
// another implementation's libtext made, at 6 bytes and at 64 KiB, against one that ours
// made, and the system calls that the foreign check of the short one makes.  Exact and
// judged: these rows carry the figure itself (instructions, instructions per byte, calls)
// in the ratio column, against its goal.
#pragma once

#include <filesystem>

#include "table.h"

namespace qel {

struct CheckLoops {
    std::filesystem::path ours;     // the loop linked to our libtext
    std::filesystem::path foreign;  // the same loop linked to another implementation's
};

void measure_string_checks(Table &table, const CheckLoops &loops);

}  // namespace qel
