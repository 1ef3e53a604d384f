// Saves what the runs of a program left, so that a person can read all of it:
// DIR/PROGRAM/with-file.stdout, with-file.stderr, with-file.result, without-file.stdout,
// without-file.stderr, traced.stdout, traced.stderr, traced.trace, and for each run a
// shell command that repeats it: with-file.command, without-file.command, traced.command.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "result.h"

namespace qel {

// Which programs' output is kept, and where.
struct KeepChoice {
    std::optional<std::filesystem::path> dir;  // none: nothing is kept
    bool all = false;                          // every program's, not only of those that failed
};

// Whether the result's runs are kept: some ran, and the program failed the level judged
// (an expected failure too), or every program's output is kept.
bool keeps(const KeepChoice &choice, const ProgramResult &result);

// DIR/PROGRAM, where a program's files are kept.
std::filesystem::path kept_directory(const KeepChoice &choice, const std::string &program);

// Makes DIR (and its parents) or says why it cannot; called before any program runs.
// Throws std::runtime_error with the system's reason.
void prepare_keep_dir(const std::filesystem::path &dir);

// Writes the files of a result that it keeps; reads nothing but the result.  Throws
// std::runtime_error when one cannot be written.
void keep_output(const KeepChoice &choice, const ProgramResult &result);

}  // namespace qel
