// Saves what the runs of a program left, so that a person can read all of it:
// DIR/PROGRAM/with-file.stdout, with-file.stderr, with-file.result, without-file.stdout,
// without-file.stderr, traced.stdout, traced.stderr, traced.trace, and for each run a
// shell command that repeats it: with-file.command, without-file.command, traced.command.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "runs.h"

namespace qel {

// Makes DIR (and its parents) or says why it cannot; called before any program runs.
// Throws std::runtime_error with the system's reason.
void prepare_keep_dir(const std::filesystem::path &dir);

// The files written.  Throws std::runtime_error when one cannot be written.
std::vector<std::filesystem::path> keep_output(const std::filesystem::path &dir, const std::string &program,
                                               const ProgramRuns &runs);

}  // namespace qel
