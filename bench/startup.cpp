#include "startup.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "process.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

constexpr double goal_for_libqelrt_alone = 1.2;
constexpr double goal_for_every_program = 1.4;

long long instructions(const fs::path &program, const fs::path &input) {
    ProcessSpec launch;
    launch.program = "valgrind";
    launch.arguments = {"--tool=callgrind", "--callgrind-out-file=/dev/null", program.string()};
    launch.clean_environment = true;
    launch.discard_stdout = true;
    if (fs::exists(input)) launch.stdin_path = input.string();
    launch.timeout = std::chrono::seconds(120);
    ProcessResult run = run_process(launch);
    auto at = run.err.find("Collected : ");
    if (at == std::string::npos)
        throw std::runtime_error("callgrind counted nothing for " + program.string() + ":\n" + run.err);
    return std::stoll(run.err.substr(at + 12));
}

// program -> the number of runtime libraries it names, from the build's manifest
std::map<std::string, int> libraries_per_program(const fs::path &manifest) {
    std::ifstream in(manifest);
    if (!in) throw std::runtime_error("cannot read " + manifest.string());
    std::map<std::string, int> counts;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string name, library;
        words >> name;
        int count = 0;
        while (words >> library) ++count;
        if (!name.empty()) counts[name] = count;
    }
    return counts;
}

// The program's input: its own, or that of its case on one line of input (the greeter's).
fs::path input_of(const fs::path &expectations) {
    if (fs::exists(expectations / "stdin") || !fs::is_directory(expectations / "cases"))
        return expectations / "stdin";
    return expectations / "cases" / "one-line" / "stdin";
}

}  // namespace

void measure_startup(Table &table, const fs::path &floor_program, const fs::path &program_dir,
                     const fs::path &expected_dir, const fs::path &manifest) {
    table.section("start-up: instructions from exec to exit (callgrind, empty environment)");
    long long floor = instructions(floor_program, {});
    table.add({"floor: a C program printing one int", with_thousands(floor), "", {}, {}});
    for (const auto &[name, libraries] : libraries_per_program(manifest)) {
        long long count = instructions(program_dir / name, input_of(expected_dir / name));
        double limit = libraries == 1 ? goal_for_libqelrt_alone : goal_for_every_program;
        table.add({name + (libraries == 1 ? " (libqelrt alone)" : ""), with_thousands(count), "floor",
                   static_cast<double>(count) / static_cast<double>(floor), limit});
    }
}

}  // namespace qel
