// qelsuite: runs every program of the suite (or those named) and checks its whole
// outcome against its expectations; one line per program, then what differed, then
// "N passed, N failed".  Exit status 0 when all pass, 1 when any fails, 2 when the
// suite cannot be run as asked.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "check.h"
#include "junit.h"
#include "layout.h"
#include "options.h"

namespace fs = std::filesystem;
using namespace qel;

namespace {

std::vector<std::string> all_programs(const fs::path &expected_dir) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(expected_dir)) {
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void check_runtime_dir(const fs::path &directory) {
    if (!fs::is_directory(directory)) throw UsageError("--runtime: no directory " + directory.string());
    if (!fs::exists(directory / "libqelrt.so.1")) {
        throw UsageError("--runtime: " + directory.string() + " holds no libqelrt.so.1");
    }
}

void print_details(const std::vector<ProgramResult> &outcomes) {
    for (const auto &outcome : outcomes) {
        if (outcome.passed()) continue;
        std::printf("\n--- %s (%s)\n", outcome.name.c_str(), outcome.report.seen.c_str());
        for (const auto &difference : outcome.report.differences) {
            std::printf("  %s differs:\n%s", difference.what.c_str(), difference.detail.c_str());
        }
    }
}

int run_suite(const Options &options) {
    if (options.runtime_dir) check_runtime_dir(*options.runtime_dir);
    if (!fs::is_directory(options.expected_dir)) {
        throw UsageError("no expectations at " + options.expected_dir.string());
    }
    std::vector<std::string> names =
        options.programs.empty() ? all_programs(options.expected_dir) : options.programs;
    SuiteConfig config{options.program_dir, options.runtime_dir, options.tracer_library, options.timeout,
                       options.wrapper};

    std::vector<Expectation> expectations;
    for (const auto &name : names) {
        fs::path directory = options.expected_dir / name;
        if (!fs::is_directory(directory)) {
            throw UsageError("no program named " + name + " in " +
                             options.expected_dir.lexically_normal().string());
        }
        expectations.push_back(load_expectation(directory, data_model_of(options.program_dir / name)));
    }
    std::size_t width = 0;
    for (const auto &name : names) width = std::max(width, name.size());

    std::vector<ProgramResult> outcomes;
    for (const auto &expectation : expectations) {
        auto start = std::chrono::steady_clock::now();
        ProgramResult outcome{expectation.name, check_program(expectation, config)};
        outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::string verdict =
            outcome.passed() ? outcome.report.seen : "differs in " + kinds_of(outcome.report.differences);
        std::printf("%s %-*s  %s\n", outcome.passed() ? "PASS" : "FAIL", static_cast<int>(width),
                    outcome.name.c_str(), verdict.c_str());
        std::fflush(stdout);
        outcomes.push_back(std::move(outcome));
    }
    auto failed =
        std::count_if(outcomes.begin(), outcomes.end(), [](const ProgramResult &o) { return !o.passed(); });
    print_details(outcomes);
    if (options.junit_file) write_junit(*options.junit_file, outcomes);
    if (failed > 0) std::printf("\n");
    std::printf("%zu passed, %ld failed\n", outcomes.size() - static_cast<std::size_t>(failed),
                static_cast<long>(failed));
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
    try {
        Options options = parse_options(argc, argv);
        if (options.help) {
            print_usage(stdout);
            return 0;
        }
        return run_suite(options);
    } catch (const UsageError &error) {
        std::fprintf(stderr, "qelsuite: %s\n", error.what());
        print_usage(stderr);
        return 2;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "qelsuite: %s\n", error.what());
        return 2;
    }
}
