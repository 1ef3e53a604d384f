#include "launch.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "file_bytes.h"
#include "temporary_directory.h"

qel::ProcessResult launch(const std::string &program, std::vector<std::string> arguments,
                          Environment environment, std::chrono::seconds timeout) {
    qel::ProcessSpec request;
    request.program = program;
    request.arguments = std::move(arguments);
    request.environment = std::move(environment);
    request.timeout = timeout;
    return qel::run_process(request);
}

pid_t start(const std::string &program, const std::vector<std::string> &arguments,
            const std::map<std::string, std::string> &environment, const std::string &out,
            const std::string &err) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    for (const auto &[variable, value] : environment) setenv(variable.c_str(), value.c_str(), 1);
    if (!out.empty()) std::freopen(out.c_str(), "w", stdout);
    if (!err.empty()) std::freopen(err.c_str(), "w", stderr);
    std::vector<char *> argv{const_cast<char *>(program.c_str())};
    for (const auto &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

qel::ProcessResult run_in_child(const std::function<void()> &body, std::string_view input) {
    qel::TemporaryDirectory scratch("child");
    auto input_file = scratch.path() / "stdin";
    qel::write_file(input_file, input);
    qel::ProcessSpec launch;
    launch.function = body;
    launch.stdin_path = input_file.string();
    launch.capture_limit = 64 * 1024 * 1024;  // the long-line cases print tens of megabytes
    return qel::run_process(launch);
}
