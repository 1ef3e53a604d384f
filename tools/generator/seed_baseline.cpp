/*
 * Converts between the text of a baseline and its set of seeds. Reading strips each line of its
 * comment and outer blanks, skips it if nothing is left, and otherwise demands a complete seed
 * name; a seed listed twice is kept once.
 */
#include "seed_baseline.h"

#include <charconv>
#include <sstream>
#include <stdexcept>

#include "file_bytes.h"
#include "generator_options.h"

namespace qel::generator {

namespace {

// A '\r' counts as a blank, so files with CRLF line ends read the same.
std::string trimmed(const std::string &line) {
    std::string text = line.substr(0, line.find('#'));
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

SeedBaseline read_seed_baseline(const std::filesystem::path &file) {
    SeedBaseline baseline{file.string(), {}};
    std::istringstream lines(read_file(file, most_baseline_bytes));
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Blank and comment lines count too, so an error names the line as an editor shows it.
        ++number;
        std::string text = trimmed(line);
        if (text.empty()) continue;
        std::uint64_t seed = 0;
        // Skips the five characters of "seed-"; the min is needed because substr throws when it
        // starts past the end.
        std::string_view digits = std::string_view(text).substr(std::min<std::size_t>(5, text.size()));
        auto parsed = std::from_chars(digits.data(), digits.data() + digits.size(), seed);
        // The pointer test refuses trailing text such as "seed-17x", and ec refuses a number too
        // large for 64 bits.
        if (!text.starts_with("seed-") || digits.empty() || parsed.ec != std::errc() ||
            parsed.ptr != digits.data() + digits.size())
            throw std::runtime_error(file.string() + ":" + std::to_string(number) +
                                     ": not a seed's case: " + text);
        baseline.failing.insert(seed);
    }
    return baseline;
}

std::string seed_baseline_text(const std::vector<std::uint64_t> &failing) {
    std::string text = "# The seeds known to fail, for qelgen --baseline.\n";
    for (std::uint64_t seed : failing) text += seed_name(seed) + "\n";
    return text;
}

}  // namespace qel::generator
