/*
 * Writes a program and its standard input to scratch files, launches the interpreter on them and
 * reads back what the run leaves. generated_launch builds the launch with no output file named;
 * run_generated then points the environment at the result file and, when asked, the log and trace,
 * and removes the files at the end.
 */
#include "generated_run.h"

#include <atomic>
#include <fstream>

#include "file_bytes.h"
#include "wrapped_command.h"

namespace fs = std::filesystem;

namespace qel::generator {

namespace {

constexpr const char *result_variable = "QEL_RESULT_FILE";
constexpr const char *log_variable = "QELGEN_OUTPUT_LOG";
constexpr const char *trace_variable = "QEL_TRACE_FILE";

void write_whole(const fs::path &path, const std::string &bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) throw std::runtime_error("cannot write " + path.string());
}

// nullopt for a file that was not made, or whose existence cannot be told; an empty file gives an
// empty string, so the two stay apart.
std::optional<std::string> read_if_made(const fs::path &path) {
    std::error_code error;
    if (!fs::exists(path, error)) return std::nullopt;
    return read_file(path);
}

}  // namespace

ProcessSpec generated_launch(const RunSetup &setup, const fs::path &tree, const fs::path &input) {
    ProcessSpec launch;
    launch.set_command(wrapped_command(setup.wrapper, {setup.interpreter.string(), tree.string()}));
    launch.environment = setup.environment;
    // Set after the copy of setup.environment, so a value it holds for one of these names does not
    // reach the run.
    launch.environment[log_variable] = std::nullopt;
    launch.environment[trace_variable] = std::nullopt;
    launch.environment[result_variable] = std::nullopt;
    launch.stdin_path = input.string();
    launch.timeout = setup.timeout;
    return launch;
}

GeneratedRun run_generated(const RunInput &program, const RunSetup &setup, const fs::path &scratch,
                           bool log_output, bool traced) {
    // Shared by all threads: concurrent runs in one scratch directory get run0, run1 and so on,
    // and never each other's files.
    static std::atomic<unsigned long> runs{0};
    fs::path base = scratch / ("run" + std::to_string(runs++));
    fs::path tree = base.string() + ".tree", input = base.string() + ".stdin",
             result = base.string() + ".result", log = base.string() + ".log",
             trace = base.string() + ".trace";
    write_whole(tree, program.tree);
    write_whole(input, program.input);
    ProcessSpec launch = generated_launch(setup, tree, input);
    launch.environment[result_variable] = result.string();
    if (log_output) launch.environment[log_variable] = log.string();
    if (traced && setup.tracer) {
        launch.environment["LD_PRELOAD"] = setup.tracer->string();
        launch.environment[trace_variable] = trace.string();
    }
    GeneratedRun run;
    run.process = run_process(launch);
    run.record = read_if_made(result);
    // A log asked for but not made reads as empty; nullopt is left to mean that none was asked
    // for.
    if (log_output) run.output_log = read_if_made(log).value_or("");
    if (traced && setup.tracer) run.trace = read_if_made(trace).value_or("");
    for (const fs::path &path : {tree, input, result, log, trace}) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    return run;
}

}  // namespace qel::generator
