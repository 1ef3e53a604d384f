// The runner run as a user runs it, over a copy of two programs' expectations (minusone,
// which returns, and sumassert, which fails) that each test may change.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "process.h"
#include "temporary_directory.h"

inline qel::ProcessResult run_runner(std::vector<std::string> arguments) {
    qel::ProcessSpec launch;
    launch.program = QEL_RUNNER;
    launch.arguments = std::move(arguments);
    launch.timeout = std::chrono::seconds(60);
    return qel::run_process(launch);
}

inline void expect_contains(const std::string &text, const std::vector<std::string> &parts) {
    for (const auto &part : parts)
        EXPECT_NE(text.find(part), std::string::npos) << "missing " << part << " in\n" << text;
}

class Runner : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char *program : {"minusone", "sumassert"})
            std::filesystem::copy(std::filesystem::path(QEL_EXPECTED_DIR) / program, expected_ / program);
    }

    void write(const char *program, const char *file, const std::string &text) {
        qel::write_file(expected_ / program / file, text);
    }
    // minusone's expected output changed, so that it fails.
    void break_minusone() { write("minusone", "stdout", "-2\n"); }

    qel::ProcessResult run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--expected", expected_.string()});
        return run_runner(std::move(arguments));
    }

    qel::TemporaryDirectory directory_{"runner"};
    const std::filesystem::path &expected_ = directory_.path();
    qel::TemporaryDirectory output_{"output"};
};

// The runner started by `sh -c SCRIPT`, where "$0" "$@" is the runner and its arguments.
inline qel::ProcessResult run_runner_in_shell(
    const std::string &script, std::vector<std::string> arguments,
    std::map<std::string, std::optional<std::string>> environment = {}) {
    qel::ProcessSpec launch;
    launch.program = "/bin/sh";
    launch.arguments = {"-c", script, QEL_RUNNER};
    launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
    launch.environment = std::move(environment);
    launch.timeout = std::chrono::seconds(60);
    return qel::run_process(launch);
}

// What xmllint says against the JUnit schema; empty when the file is valid.
inline std::string junit_problems(const std::filesystem::path &file) {
    qel::ProcessSpec launch;
    launch.program = "xmllint";
    launch.arguments = {"--noout", "--schema", QEL_JUNIT_SCHEMA, file.string()};
    qel::ProcessResult checked = qel::run_process(launch);
    return checked.exited && checked.exit_status == 0 ? "" : checked.how_it_ended() + ": " + checked.err;
}
