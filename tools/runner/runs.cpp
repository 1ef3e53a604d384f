#include "runs.h"

#include "file_bytes.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

fs::path fresh_directory(const fs::path &parent, const char *name) {
    fs::path directory = parent / name;
    fs::create_directory(directory);
    return directory;
}

ProcessSpec launch_for(const Expectation &expected, const RunSettings &settings, const fs::path &cwd) {
    ProcessSpec launch;
    launch.program = (settings.program_dir / expected.program).string();
    if (!settings.wrapper.empty()) {
        launch.arguments.assign(settings.wrapper.begin() + 1, settings.wrapper.end());
        launch.arguments.push_back(launch.program);
        launch.program = settings.wrapper.front();
    }
    launch.stdin_path = expected.input ? expected.input->string() : "";
    launch.working_directory = cwd.string();
    launch.timeout = settings.timeout;
    launch.capture_limit = settings.capture_limit;
    launch.environment = settings.environment;
    launch.environment["QEL_RESULT_FILE"] = std::nullopt;
    launch.environment["QEL_TRACE_FILE"] = std::nullopt;
    return launch;
}

Run made(const ProcessSpec &launch) {
    Run run;
    run.made = true;
    run.launch = launch;
    run.process = run_process(launch);
    return run;
}

std::optional<std::string> bytes_if_present(const fs::path &file) {
    if (!fs::exists(file)) return std::nullopt;
    return read_file(file);
}

Run run_with_file(const Expectation &expected, const RunSettings &settings, const fs::path &scratch) {
    fs::path record = scratch / "result";
    write_file(record, stale_record);
    ProcessSpec launch = launch_for(expected, settings, fresh_directory(scratch, "with-file"));
    launch.environment["QEL_RESULT_FILE"] = record.string();
    Run run = made(launch);
    run.record = bytes_if_present(record);
    return run;
}

Run run_without_file(const Expectation &expected, const RunSettings &settings, const fs::path &scratch) {
    fs::path cwd = fresh_directory(scratch, "without-file");
    Run run = made(launch_for(expected, settings, cwd));
    for (const auto &entry : fs::directory_iterator(cwd)) run.stray_files.push_back(entry.path().filename());
    return run;
}

Run run_traced(const Expectation &expected, const RunSettings &settings, const fs::path &scratch) {
    fs::path trace = scratch / "trace";
    ProcessSpec launch = launch_for(expected, settings, fresh_directory(scratch, "traced"));
    launch.environment["LD_PRELOAD"] = settings.tracer_library->string();
    launch.environment["QEL_TRACE_FILE"] = trace.string();
    Run run = made(launch);
    run.trace = bytes_if_present(trace);
    return run;
}

// A run that went wrong in a way the later runs would only repeat, at the cost of a
// timeout each: a hang, output past the limit, or a crash of a program that should
// have returned.
std::string reason_to_skip(const Run &first, const Expectation &expected, const RunSettings &settings) {
    const ProcessResult &process = first.process;
    bool crashed = !process.exited && !expected.fails();
    if (!process.timed_out && !process.stdout_exceeded && !process.stderr_exceeded && !crashed) return "";
    std::string skipped = settings.tracer_library ? "the runs without QEL_RESULT_FILE and traced"
                                                  : "the run without QEL_RESULT_FILE";
    return skipped + ", as the run with QEL_RESULT_FILE " + process.how_it_ended();
}

}  // namespace

ProgramRuns run_program(const Expectation &expected, const RunSettings &settings, const fs::path &scratch) {
    ProgramRuns runs;
    runs.with_file = run_with_file(expected, settings, scratch);
    runs.skipped = reason_to_skip(runs.with_file, expected, settings);
    if (!runs.skipped.empty()) return runs;
    runs.without_file = run_without_file(expected, settings, scratch);
    if (settings.tracer_library) runs.traced = run_traced(expected, settings, scratch);
    return runs;
}

}  // namespace qel
