/*
 * Fills a qel::ProcessSpec with a program or a function and hands it to qel::run_process, passing
 * any input through a scratch file that becomes the child's standard input. The schema check is
 * built on launch and reads its result. Only start bypasses the runner, with its own fork and
 * exec, so no time limit or capture applies there.
 */
#include "launch.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "file_bytes.h"
#include "temporary_directory.h"

namespace {

// The run with standard input from a file that holds `input`.
qel::ProcessResult run_with_input(qel::ProcessSpec request, std::string_view input) {
    qel::TemporaryDirectory scratch("input");
    auto input_file = scratch.path() / "stdin";
    qel::write_file(input_file, input);
    request.stdin_path = input_file.string();
    return qel::run_process(request);
}

}  // namespace

qel::ProcessResult launch(const std::string &program, std::vector<std::string> arguments,
                          const LaunchOptions &options) {
    qel::ProcessSpec request;
    request.program = program;
    request.arguments = std::move(arguments);
    request.environment = options.environment;
    request.working_directory = options.directory.string();
    request.timeout = options.timeout;
    // Empty input leaves stdin_path unset, whereas run_in_child makes a file even for empty input.
    return options.input.empty() ? qel::run_process(request) : run_with_input(request, options.input);
}

pid_t start(const std::string &program, const std::vector<std::string> &arguments,
            const std::map<std::string, std::string> &environment, const std::string &out,
            const std::string &err) {
    pid_t pid = fork();
    // The parent returns here, with -1 if fork failed; everything below runs in the child.
    if (pid != 0) return pid;
    for (const auto &[variable, value] : environment) setenv(variable.c_str(), value.c_str(), 1);
    if (!out.empty()) std::freopen(out.c_str(), "w", stdout);
    if (!err.empty()) std::freopen(err.c_str(), "w", stderr);
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const auto &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    // execv does not search PATH, so program must be a path.
    execv(program.c_str(), argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and stdio buffers inherited
    // from the test process.
    _exit(127);
}

qel::ProcessResult run_in_child(const std::function<void()> &body, std::string_view input,
                                std::chrono::seconds timeout) {
    qel::ProcessSpec launch;
    launch.function = body;
    launch.timeout = timeout;
    launch.capture_limit = 64 * 1024 * 1024;  // the long-line cases print tens of megabytes
    return run_with_input(launch, input);
}

std::pair<std::string, std::optional<std::string>> without_sanitizer_fault_handler() {
    const char *options = std::getenv("ASAN_OPTIONS");
    // Appended last to override an earlier setting: "detect_leaks=0" becomes
    // "detect_leaks=0:handle_segv=0".
    return {"ASAN_OPTIONS", std::string(options != nullptr ? options : "") + ":handle_segv=0"};
}

std::string schema_problems(const std::string &xmllint, const std::filesystem::path &schema,
                            const std::filesystem::path &file) {
    qel::ProcessResult checked = launch(xmllint, {"--noout", "--schema", schema.string(), file.string()});
    return checked.ending.succeeded() ? "" : checked.how_it_ended() + ": " + checked.err;
}
