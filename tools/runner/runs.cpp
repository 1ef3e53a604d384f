#include "runs.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <thread>

#include "file_bytes.h"
#include "wrapped_command.h"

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
    launch.set_command(
        wrapped_command(settings.wrapper, {(settings.program_dir / expected.program).string()}));
    launch.stdin_path = expected.input ? expected.input->string() : "";
    launch.working_directory = cwd.string();
    launch.timeout = settings.timeout;
    launch.capture_limit = settings.capture_limit;
    launch.stdout_expected = expected.out.size();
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
    ProcessSpec launch = launch_for(expected, settings, cwd);
    launch.stdout_reference = settings.first_stdout;
    Run run = made(launch);
    run.launch.stdout_reference = nullptr;  // the first run's, which may move on
    for (const auto &entry : fs::directory_iterator(cwd)) run.stray_files.push_back(entry.path().filename());
    return run;
}

// The value a variable has in the run: as the launch sets it, else the tool's own.
const char *value_in_run(const ProcessSpec &launch, const char *variable) {
    auto set = launch.environment.find(variable);
    if (set == launch.environment.end()) return std::getenv(variable);
    return set->second ? set->second->c_str() : nullptr;
}

void preload_tracer(ProcessSpec &launch, const TracerPreload &tracer) {
    if (tracer.search_first)
        launch.environment["LD_LIBRARY_PATH"] =
            search_path_with(*tracer.search_first, value_in_run(launch, "LD_LIBRARY_PATH"));
    // The tracer first, then what the run preloads besides (--preload).
    const char *others = value_in_run(launch, "LD_PRELOAD");
    launch.environment["LD_PRELOAD"] =
        others != nullptr && *others != '\0' ? tracer.preload + ":" + others : tracer.preload;
}

Run run_under_tracer(const Expectation &expected, const RunSettings &settings, const fs::path &scratch) {
    fs::path trace = scratch / "trace";
    ProcessSpec launch = launch_for(expected, settings, fresh_directory(scratch, "traced"));
    preload_tracer(launch, *settings.tracer);
    launch.environment["QEL_TRACE_FILE"] = trace.string();
    if (!settings.outputs_kept) launch.stdout_kept = 0;
    Run run = made(launch);
    run.trace = bytes_if_present(trace);
    return run;
}

// A run that went wrong in a way the later runs would only repeat, at the cost of a
// timeout each: a hang, output past the limit, or a crash of a program that should
// have returned.
std::optional<SkippedRuns> runs_to_skip(const Run &first, const Expectation &expected,
                                        const RunSettings &settings) {
    const ProcessResult &process = first.process;
    bool crashed = process.ending.how == RunEnd::How::killed && !expected.fails();
    if (!process.ending.passed_a_limit() && !crashed) return std::nullopt;
    SkippedRuns skipped{{RunName::without_file}, process.ending};
    if (settings.tracer) skipped.runs.push_back(RunName::traced);
    return skipped;
}

using RunWay = Run (*)(const Expectation &, const RunSettings &, const fs::path &);

// Holds a slot, when there are slots, for the run's time.
Run in_turn(RunWay way, int turn, const Expectation &expected, const RunSettings &settings,
            const fs::path &scratch) {
    if (!settings.slots) return way(expected, settings, scratch);
    RunSlots::Held slot = settings.slots->acquire({settings.position, turn});
    return way(expected, settings, scratch);
}

ProgramRuns run_in_series(const Expectation &expected, const RunSettings &settings, const fs::path &scratch) {
    ProgramRuns runs;
    runs.with_file = in_turn(run_with_file, 0, expected, settings, scratch);
    runs.skipped = runs_to_skip(runs.with_file, expected, settings);
    if (runs.skipped) return runs;
    RunSettings later = settings;
    if (!settings.outputs_kept) later.first_stdout = &runs.with_file.process.out;
    runs.without_file = in_turn(run_without_file, 1, expected, later, scratch);
    if (settings.tracer) runs.traced = in_turn(run_under_tracer, 2, expected, settings, scratch);
    return runs;
}

// The later runs ask for their slots only once the run with a result file holds its
// own, so they never go before it.  Once it went the way they would repeat, those not
// started are not made; those that ran beside it are set aside.
ProgramRuns run_as_jobs(const Expectation &expected, const RunSettings &settings, const fs::path &scratch) {
    ProgramRuns runs;
    std::atomic<bool> abandoned = false;
    std::array<std::exception_ptr, 3> errors;
    auto later = [&](int turn, Run &run, RunWay way) {
        try {
            RunSlots::Held slot = settings.slots->acquire({settings.position, turn});
            if (!abandoned) run = way(expected, settings, scratch);
        } catch (...) {
            errors[static_cast<std::size_t>(turn)] = std::current_exception();
        }
    };
    std::vector<std::jthread> later_runs;
    {
        RunSlots::Held slot = settings.slots->acquire({settings.position, 0});
        later_runs.emplace_back(later, 1, std::ref(runs.without_file), run_without_file);
        if (settings.tracer) later_runs.emplace_back(later, 2, std::ref(runs.traced), run_under_tracer);
        try {
            runs.with_file = run_with_file(expected, settings, scratch);
            runs.skipped = runs_to_skip(runs.with_file, expected, settings);
        } catch (...) {
            errors[0] = std::current_exception();
        }
        abandoned = errors[0] || runs.skipped;
    }
    later_runs.clear();  // joins them
    for (const auto &error : errors) {
        if (error) std::rethrow_exception(error);
    }
    if (runs.skipped) runs.without_file = runs.traced = Run{};
    return runs;
}

}  // namespace

ProgramRuns run_program(const Expectation &expected, const RunSettings &settings, const fs::path &scratch) {
    bool beside = settings.slots && settings.slots->count() > 1;
    return beside ? run_as_jobs(expected, settings, scratch) : run_in_series(expected, settings, scratch);
}

}  // namespace qel
