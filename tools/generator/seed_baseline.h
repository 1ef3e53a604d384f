// The seeds known to fail, so that a run answers only whether that changed: a seed's
// case a line ("seed-17"), with blank lines and '#' comments.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace qel::generator {

inline constexpr std::size_t most_baseline_bytes = 1 << 20;

struct SeedBaseline {
    std::string source;  // the file as the user named it
    std::set<std::uint64_t> failing;
};

// Reads only a regular file of at most most_baseline_bytes; throws std::runtime_error
// ("FILE:3: ...") when it cannot be read or a line is not a seed's case.
SeedBaseline read_seed_baseline(const std::filesystem::path &file);

std::string seed_baseline_text(const std::vector<std::uint64_t> &failing);

}  // namespace qel::generator
