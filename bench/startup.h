// Start-up cost: the instructions each program executes from exec to exit (callgrind,
// empty environment), against the loader's own limit for a program that links as many
// libraries: the floor program built with that many one-function libraries.
#pragma once

#include <filesystem>
#include <vector>

#include "table.h"

namespace qel {

struct Floors {
    std::filesystem::path bare;                 // printf of one int, no library of its own
    std::vector<std::filesystem::path> linked;  // [k - 1]: the same, linked to k libraries
};

void measure_startup(Table &table, const Floors &floors, const std::filesystem::path &program_dir,
                     const std::filesystem::path &expected_dir, const std::filesystem::path &manifest);

}  // namespace qel
