// Runs a piece of code in a child process with its standard streams captured, so that
// tests can see what an operation prints and how a failing one ends the process.
#pragma once

#include <functional>
#include <string>
#include <string_view>

struct ChildOutcome {
    std::string out;
    std::string err;
    bool exited = false;
    int status = -1;  // the exit status when exited
    int signal = 0;
};

// The body runs with standard input holding `input`; returning from it exits with 0.
ChildOutcome run_in_child(const std::function<void()> &body, std::string_view input = "");
