// Start-up cost: the instructions a program executes from exec to exit, dynamic loader
// included, as valgrind's callgrind counts them (exactly repeatable), in an empty
// environment, against the floor of a C program that prints one int.
#pragma once

#include <filesystem>

#include "table.h"

namespace qel {

void measure_startup(Table &table, const std::filesystem::path &floor_program,
                     const std::filesystem::path &program_dir, const std::filesystem::path &expected_dir,
                     const std::filesystem::path &manifest);

}  // namespace qel
