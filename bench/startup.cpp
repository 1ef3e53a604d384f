/*
 * Counts the instructions of a bare floor program, of that floor linked to growing numbers of
 * libraries, and then of each program in the manifest. The linked floors come first because their
 * counts are the limits that the programs are divided by. A program's library count, taken from
 * its manifest line, picks both its limit and its goal. The floor rows carry no goal and serve as
 * reference only.
 */
#include "startup.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "callgrind.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

// The most a program may cost over the floor of as many libraries: [k - 1] for k.
constexpr double goals[] = {1.04, 1.14, 1.12};

// Each program with the number of runtime libraries it names, in the build's order.
std::vector<std::pair<std::string, int>> libraries_per_program(const fs::path &manifest) {
    // The first word of a line is the program and each further word counts as one library: "p a b"
    // gives {"p", 2}. Blank lines are skipped.
    std::ifstream in(manifest);
    if (!in) throw std::runtime_error("cannot read " + manifest.string());
    std::vector<std::pair<std::string, int>> programs;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string name, library;
        words >> name;
        int count = 0;
        while (words >> library) ++count;
        if (!name.empty()) programs.emplace_back(name, count);
    }
    return programs;
}

std::string libraries_text(int count) {
    return std::to_string(count) + (count == 1 ? " library" : " libraries");
}

// The program's input: its own, or that of its case on one line of input (the greeter's).
fs::path input_of(const fs::path &expectations) {
    // A program's own stdin file wins. The path returned may not exist, for a program that has
    // neither file nor cases; the caller checks for that.
    if (fs::exists(expectations / "stdin") || !fs::is_directory(expectations / "cases"))
        return expectations / "stdin";
    return expectations / "cases" / "one-line" / "stdin";
}

}  // namespace

void measure_startup(Table &table, const Floors &floors, const fs::path &program_dir,
                     const fs::path &expected_dir, const fs::path &manifest) {
    table.section("start-up: instructions from exec to exit (callgrind, empty environment)");
    long long bare = instructions(floors.bare);
    table.add({"floor: C, printf of one int", with_thousands(bare), "", {}, {}, true, ""});
    std::vector<long long> limits;
    // k is the number of libraries, so the limit for k lands at limits[k - 1].
    for (std::size_t k = 1; k <= floors.linked.size(); ++k) {
        limits.push_back(instructions(floors.linked[k - 1]));
        table.add({"limit: the floor linked to " + libraries_text(static_cast<int>(k)),
                   with_thousands(limits.back()),
                   "floor " + with_thousands(bare),
                   static_cast<double>(limits.back()) / static_cast<double>(bare),
                   {},
                   true,
                   ""});
    }
    for (const auto &[name, libraries] : libraries_per_program(manifest)) {
        // Checked before indexing: a count of 0 would reach in front of the first limit, and one
        // above the number of linked floors past the last.
        if (libraries < 1 || libraries > static_cast<int>(limits.size()))
            throw std::runtime_error(name + " names " + libraries_text(libraries) +
                                     ": no limit is built for it");
        long long limit = limits[static_cast<std::size_t>(libraries - 1)];
        fs::path input = input_of(expected_dir / name);
        long long count = instructions(program_dir / name, {}, fs::exists(input) ? input : fs::path());
        // With one library, a limit of 100,000 and a count of 103,000 give a ratio of 1.03, within
        // the goal of 1.04.
        table.add({name + " (" + libraries_text(libraries) + ")", with_thousands(count),
                   "limit, " + libraries_text(libraries) + " " + with_thousands(limit),
                   static_cast<double>(count) / static_cast<double>(limit), goals[libraries - 1], true, ""});
    }
}

}  // namespace qel
