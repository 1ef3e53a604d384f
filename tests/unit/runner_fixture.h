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
#include "launch.h"
#include "process.h"
#include "temporary_directory.h"

// The runner, with a time limit that a busy machine does not reach.
inline qel::ProcessResult run_runner(std::vector<std::string> arguments, LaunchOptions options = {}) {
    options.timeout = std::chrono::seconds(60);
    return launch(QEL_RUNNER, std::move(arguments), options);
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
inline qel::ProcessResult run_runner_in_shell(const std::string &script, std::vector<std::string> arguments,
                                              Environment environment = {}) {
    arguments.insert(arguments.begin(), {"-c", script, QEL_RUNNER});
    return launch("/bin/sh", std::move(arguments),
                  {.environment = std::move(environment), .timeout = std::chrono::seconds(60)});
}

// What xmllint says against the JUnit schema; empty when the file is valid.
inline std::string junit_problems(const std::filesystem::path &file) {
    return schema_problems("xmllint", QEL_JUNIT_SCHEMA, file);
}
