#include "launch.h"

#include "file_bytes.h"
#include "temporary_directory.h"

qel::ProcessResult launch(const std::string &program, std::vector<std::string> arguments,
                          Environment environment, std::chrono::seconds timeout) {
    qel::ProcessSpec spec;
    spec.program = program;
    spec.arguments = std::move(arguments);
    spec.environment = std::move(environment);
    spec.timeout = timeout;
    return qel::run_process(spec);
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
