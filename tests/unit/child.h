// Runs a piece of a test in a process of its own, through the suite's process runner,
// so that tests can see what an operation prints and how a failing one ends the run.
#pragma once

#include <functional>
#include <string_view>

#include "process.h"

// The body runs with standard input holding `input`; returning from it exits with 0.
qel::ProcessResult run_in_child(const std::function<void()> &body, std::string_view input = "");
