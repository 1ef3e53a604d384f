#include "check.h"

#include <algorithm>
#include <stdexcept>

#include "difference.h"
#include "escape.h"
#include "file_bytes.h"
#include "process.h"
#include "temporary_directory.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

// Written into the result file before a run: a harness that does not truncate it shows.
constexpr char stale_record[] = "stale result record\n";

fs::path fresh_directory(const fs::path &parent, const char *name) {
    fs::path directory = parent / name;
    fs::create_directory(directory);
    return directory;
}

ProcessSpec launch_for(const Expectation &expected, const SuiteConfig &config, const fs::path &cwd) {
    ProcessSpec launch;
    launch.program = (config.program_dir / expected.name).string();
    if (!config.wrapper.empty()) {
        launch.arguments.assign(config.wrapper.begin() + 1, config.wrapper.end());
        launch.arguments.push_back(launch.program);
        launch.program = config.wrapper.front();
    }
    launch.stdin_path = expected.input ? expected.input->string() : "";
    launch.working_directory = cwd.string();
    launch.timeout = config.timeout;
    launch.environment["QEL_RESULT_FILE"] = std::nullopt;
    launch.environment["QEL_TRACE_FILE"] = std::nullopt;
    if (config.runtime_dir) {
        const char *old = getenv("LD_LIBRARY_PATH");
        std::string path = config.runtime_dir->string();
        launch.environment["LD_LIBRARY_PATH"] = old != nullptr && *old != '\0' ? path + ":" + old : path;
    }
    return launch;
}

std::string status_text(int status) { return "exit status " + std::to_string(status); }

void check_status(std::vector<Difference> &found, int expected, const ProcessResult &run, const char *which) {
    if (run.exited && run.exit_status == expected) return;
    found.push_back({std::string("exit status") + which,
                     "    expected " + status_text(expected) + ", got " + run.how_it_ended() + "\n"});
}

void check_stderr(std::vector<Difference> &found, const Expectation &expected, const std::string &err) {
    if (!expected.err_contains) {
        if (!err.empty()) found.push_back({"stderr", describe_text_difference("", err)});
    } else if (err.find(*expected.err_contains) == std::string::npos) {
        found.push_back({"stderr", "    expected it to contain " + visible(*expected.err_contains) +
                                       ", got " + visible(err) + "\n"});
    }
}

void check_record(std::vector<Difference> &found, const Expectation &expected, const fs::path &file) {
    if (!fs::exists(file)) {
        found.push_back({"result record", "    expected " + hex_bytes(expected.record) + ", got no file\n"});
        return;
    }
    std::string record = read_file(file);
    if (record != expected.record) {
        found.push_back({"result record",
                         "    expected " + hex_bytes(expected.record) + ", got " + hex_bytes(record) + "\n"});
    }
}

std::string seen_outcome(const ProcessResult &run, const fs::path &record) {
    constexpr std::size_t shown = 48;
    std::string out = visible(run.out.substr(0, shown)) + (run.out.size() > shown ? "..." : "");
    std::string bytes = fs::exists(record) ? hex_bytes(read_file(record)) : "no file";
    return run.how_it_ended() + ", record " + bytes + ", stdout " + out;
}

// The run with a result file: every part of the outcome.
ProcessResult check_with_record(std::vector<Difference> &found, const Expectation &expected,
                                const SuiteConfig &config, const fs::path &scratch) {
    fs::path record = scratch / "result";
    write_file(record, stale_record);
    ProcessSpec launch = launch_for(expected, config, fresh_directory(scratch, "with-record"));
    launch.environment["QEL_RESULT_FILE"] = record.string();
    ProcessResult run = run_process(launch);
    if (run.out != expected.out) found.push_back({"stdout", describe_text_difference(expected.out, run.out)});
    check_status(found, expected.status, run, "");
    check_stderr(found, expected, run.err);
    check_record(found, expected, record);
    return run;
}

// The run without one: the same output, and no file made anywhere it could be.
void check_without_record(std::vector<Difference> &found, const Expectation &expected,
                          const SuiteConfig &config, const fs::path &scratch,
                          const ProcessResult &with_record) {
    fs::path cwd = fresh_directory(scratch, "without-record");
    ProcessResult run = run_process(launch_for(expected, config, cwd));
    if (run.out != with_record.out) {
        found.push_back(
            {"stdout without QEL_RESULT_FILE", describe_text_difference(with_record.out, run.out)});
    }
    check_status(found, expected.status, run, " without QEL_RESULT_FILE");
    for (const auto &entry : fs::directory_iterator(cwd)) {
        found.push_back(
            {"file made without QEL_RESULT_FILE", "    " + entry.path().filename().string() + "\n"});
    }
}

void check_trace(std::vector<Difference> &found, const Expectation &expected, const SuiteConfig &config,
                 const fs::path &scratch) {
    if (!expected.trace) {
        found.push_back({"trace", "    no expected trace for this program\n"});
        return;
    }
    fs::path trace = scratch / "trace";
    ProcessSpec launch = launch_for(expected, config, fresh_directory(scratch, "traced"));
    launch.environment["LD_PRELOAD"] = config.tracer_library->string();
    launch.environment["QEL_TRACE_FILE"] = trace.string();
    ProcessResult run = run_process(launch);
    std::string actual = fs::exists(trace) ? read_file(trace) : "";
    if (actual != *expected.trace)
        found.push_back({"trace", describe_text_difference(*expected.trace, actual)});
    check_status(found, expected.status, run, " when traced");
}

}  // namespace

ProgramReport check_program(const Expectation &expected, const SuiteConfig &config) {
    ProgramReport report;
    fs::path program = config.program_dir / expected.name;
    if (!fs::exists(program)) {
        report.differences.push_back({"program", "    " + program.string() + " does not exist\n"});
        return report;
    }
    TemporaryDirectory scratch;
    ProcessResult with_record = check_with_record(report.differences, expected, config, scratch.path());
    check_without_record(report.differences, expected, config, scratch.path(), with_record);
    if (config.tracer_library) check_trace(report.differences, expected, config, scratch.path());
    report.seen = seen_outcome(with_record, scratch.path() / "result");
    return report;
}

std::string kinds_of(const std::vector<Difference> &differences) {
    std::vector<std::string> kinds;
    for (const auto &difference : differences) {
        if (std::find(kinds.begin(), kinds.end(), difference.what) == kinds.end())
            kinds.push_back(difference.what);
    }
    std::string text;
    for (const auto &kind : kinds) text += (text.empty() ? "" : ", ") + kind;
    return text;
}

}  // namespace qel
