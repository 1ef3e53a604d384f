// Starts a program, or a piece of a test, in a process of its own through the suite's
// process runner, and gives back what it wrote and how it ended: so that tests can see
// what a program or an operation prints and how a failing one ends the run.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "process.h"

// Changes to the inherited environment: a value sets the variable, none unsets it.
using Environment = std::map<std::string, std::optional<std::string>>;

// What a launch sets beyond the program and its arguments.
struct LaunchOptions {
    Environment environment = {};
    std::string input = "";                // standard input's bytes; none: /dev/null
    std::filesystem::path directory = {};  // the working directory; empty: the test's
    std::chrono::seconds timeout = std::chrono::seconds(10);
};

qel::ProcessResult launch(const std::string &program, std::vector<std::string> arguments = {},
                          const LaunchOptions &options = {});

// What xmllint says of an XML file against a schema; empty when the file is valid.
std::string schema_problems(const std::string &xmllint, const std::filesystem::path &schema,
                            const std::filesystem::path &file);

// The environment entry that keeps a sanitized build's own fault handler out of the way,
// so that a fault that a test causes on purpose ends the run by its signal, as it does
// in a plain build, rather than in the sanitizer's report and exit.
std::pair<std::string, std::optional<std::string>> without_sanitizer_fault_handler();

// Starts a program without waiting for it, for tests that signal it while it runs: the
// variables given set, its standard output and error in the files given (inherited when
// empty).  Gives back its pid; the caller reaps it.
pid_t start(const std::string &program, const std::vector<std::string> &arguments,
            const std::map<std::string, std::string> &environment = {}, const std::string &out = {},
            const std::string &err = {});

// The body runs with standard input holding `input`; returning from it exits with 0.
qel::ProcessResult run_in_child(const std::function<void()> &body, std::string_view input = "",
                                std::chrono::seconds timeout = std::chrono::seconds(10));
