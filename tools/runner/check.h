// Runs one program the ways the suite checks it and lists everything that differed
// from its expected outcome.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "expectation.h"

namespace qel {

struct SuiteConfig {
    std::filesystem::path program_dir;
    std::optional<std::filesystem::path> runtime_dir;     // another runtime, through LD_LIBRARY_PATH
    std::optional<std::filesystem::path> tracer_library;  // none: traces are not checked
    std::chrono::milliseconds timeout{10000};
    std::vector<std::string> wrapper;  // a command that runs each program, such as valgrind
};

struct Difference {
    std::string what;    // a few words: "stdout", "exit status", "trace"
    std::string detail;  // the expected and actual values, made visible
};

struct ProgramReport {
    std::vector<Difference> differences;
    std::string seen;  // what the run with a result file left: status, record, stdout
};

ProgramReport check_program(const Expectation &expected, const SuiteConfig &config);

// What differed, each kind named once in the order found: "stdout, exit status".
std::string kinds_of(const std::vector<Difference> &differences);

}  // namespace qel
