// qelsuite: runs every program of the suite (or those named) and checks its whole
// outcome against its expectations; one line per program, then what differed, then
// "N passed, N failed".  Exit status 0 when all pass, 1 when any fails, 2 when the
// suite cannot be run as asked or its report cannot be written, 128 + N when signal N
// stopped it.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "directory_registry.h"
#include "interruption.h"
#include "json_report.h"
#include "junit.h"
#include "keep_output.h"
#include "layout.h"
#include "options.h"
#include "pending_file.h"
#include "runtime_selection.h"
#include "selection.h"
#include "standard_streams.h"
#include "stop_reason.h"
#include "strays.h"
#include "suite.h"
#include "table.h"

namespace fs = std::filesystem;
using namespace qel;

namespace {

// The report on standard output could not be written (a full disk, a closed pipe): the
// run stops, since nobody learns what it finds.
struct ReportLost : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws ReportLost once a write of the report has failed.
void check_report() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
    throw ReportLost(std::string("cannot write the report to standard output: ") + std::strerror(errno));
}

// What the run has done so far, for the JUnit and JSON reports written however it ends.
struct RunState {
    std::optional<PendingFile> junit;
    std::optional<PendingFile> json;
    std::vector<ProgramResult> reported;
    JunitSuite suite{"qelsuite", {}};  // its properties known once the runtime is chosen
};

std::vector<Expectation> load_chosen(const Options &options, const std::vector<std::string> &all) {
    std::vector<std::string> names = select_names(all, options.selection, "program");
    std::vector<Expectation> expectations;
    for (const auto &name : names) {
        Expectation expectation =
            load_case(options.expected_dir, name, data_model_of(options.run.program_dir / program_of(name)));
        if (!options.returning_only || !expectation.fails()) expectations.push_back(std::move(expectation));
    }
    return expectations;
}

std::string level_name(Level level) { return level == Level::reference ? "reference" : "required"; }

// Made before any program runs, so that a path that cannot be written costs no run.
void open_report(std::optional<PendingFile> &file, const std::optional<fs::path> &path, const char *option) {
    if (!path) return;
    try {
        file.emplace(*path);
    } catch (const std::runtime_error &error) {
        throw std::runtime_error(std::string(option) + ": " + error.what());
    }
}

// Written at most once: a file that fails is not tried again for the error report.
void write_report(std::optional<PendingFile> &file, const std::string &bytes, const char *option) {
    if (!file) return;
    try {
        file->commit(bytes);
    } catch (const std::runtime_error &error) {
        file.reset();
        throw std::runtime_error(std::string(option) + ": " + error.what());
    }
    file.reset();
}

// Both are written even when the first fails; then its error is thrown.
void write_reports(RunState &state, const JunitReport &report) {
    std::exception_ptr failed;
    try {
        write_report(state.junit, junit_xml(report), "--junit");
    } catch (const std::runtime_error &) {
        failed = std::current_exception();
    }
    write_report(state.json, json_report(report), "--json");
    if (failed) std::rethrow_exception(failed);
}

// Each run holds a dozen descriptors at most (its pipes, its input, its directories),
// and so does the loader's question asked beside the runs; more jobs than the limit
// leaves room for would fail for the lack of them.
unsigned jobs_the_descriptors_allow(unsigned asked) {
    constexpr unsigned per_job = 12, for_the_tool = 8 + per_job;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return asked;
    std::error_code error;
    unsigned open_now = 0;
    for (auto it = fs::directory_iterator("/proc/self/fd", error); !error && it != fs::directory_iterator();
         it.increment(error))
        ++open_now;
    rlim_t free = limit.rlim_cur > open_now + for_the_tool ? limit.rlim_cur - open_now - for_the_tool : 0;
    return std::max(1u, std::min<unsigned>(asked, static_cast<unsigned>(free / per_job)));
}

void show_progress(const Progress &progress) {
    std::string running;
    for (const auto &name : progress.running) running += (running.empty() ? "" : ", ") + name;
    std::printf("\r\033[K[%zu/%zu] running: %.60s", progress.done, progress.total, running.c_str());
    std::fflush(stdout);
}

// Each program once, however many cases run it.
std::vector<fs::path> existing_programs(const Options &options,
                                        const std::vector<Expectation> &expectations) {
    std::vector<fs::path> programs;
    for (const auto &expectation : expectations) {
        fs::path program = options.run.program_dir / expectation.program;
        if (fs::exists(program) && std::find(programs.begin(), programs.end(), program) == programs.end())
            programs.push_back(program);
    }
    return programs;
}

int list_cases(const Options &options, const std::vector<Expectation> &expectations, std::size_t width) {
    for (const auto &expectation : expectations) {
        fs::path program = options.run.program_dir / expectation.program;
        if (!fs::exists(program)) continue;
        std::string libraries;
        for (const auto &library : runtime_libraries_of(program)) libraries += " " + library;
        std::printf("%-*s %s\n", static_cast<int>(width), expectation.name.c_str(), libraries.c_str());
    }
    return 0;
}

// Checks the runtime's libraries before anything runs, and passes its environment to
// every run.  Where each program loads them from is asked as the suite goes (admit).
RuntimeSelection choose_runtime(Options &options, const std::vector<fs::path> &programs) {
    RuntimeSelection selection =
        select_runtime(options.runtime_dir, default_library_dir(), programs, options.strict_runtime);
    options.run.environment = selection.environment;
    return selection;
}

std::vector<std::string> names_not_run(const std::vector<Expectation> &expectations, std::size_t run) {
    std::vector<std::string> names;
    for (std::size_t i = run; i < expectations.size(); ++i) names.push_back(expectations[i].name);
    return names;
}

int run(Options &options, RunState &state) {
    state.suite.name = options.junit_suite;
    if (!options.list) {
        open_report(state.junit, options.junit_file, "--junit");
        open_report(state.json, options.json_file, "--json");
    }
    if (!fs::is_directory(options.expected_dir))
        throw UsageError("no expectations at " + options.expected_dir.string());
    std::vector<std::string> all = programs_in(options.expected_dir);
    std::vector<Expectation> expectations = load_chosen(options, all);
    std::vector<fs::path> programs = existing_programs(options, expectations);
    TableStyle style{0, options.verbose, options.keep};
    for (const auto &expectation : expectations)
        style.name_width = std::max(style.name_width, expectation.name.size());
    if (options.list) return list_cases(options, expectations, style.name_width);
    if (options.expect_fail_file)
        options.judging.expected_failures = read_name_list(*options.expect_fail_file, all);
    if (options.keep.dir) prepare_keep_dir(*options.keep.dir);
    RuntimeSelection runtime = choose_runtime(options, programs);
    state.suite.properties = {{"runtime", runtime.description()},
                              {"level", level_name(options.judging.level)}};
    bool terminal = isatty(STDOUT_FILENO);
    bool progress_shown = false;
    SuiteHooks hooks;
    std::set<fs::path> asked;  // each program once, however many cases run it
    hooks.admit = [&](const Expectation &expectation) {
        fs::path program = options.run.program_dir / expectation.program;
        if (fs::exists(program) && asked.insert(program).second)
            verify_loading(runtime, program, options.run.wrapper);
    };
    // A report or kept output that can no longer be written ends the runs in progress
    // and starts no more.
    auto stopping_runs = [](auto &&write) {
        try {
            write();
        } catch (const std::exception &) {
            stop_runs(SIGPIPE);
            throw;
        }
    };
    auto report = [&](const std::string &line) {
        if (progress_shown) std::printf("\r\033[K");
        progress_shown = false;
        std::fputs(line.c_str(), stdout);
        check_report();
    };
    hooks.on_admitted = [&] { stopping_runs([&] { report(runtime.description() + "\n"); }); };
    hooks.on_result = [&](const ProgramResult &result) {
        stopping_runs([&] {
            keep_output(options.keep, result);
            state.reported.push_back(result);
            report(program_line(result, style));
        });
    };
    if (terminal) {
        hooks.on_progress = [&](const Progress &progress) {
            if (progress.running.empty()) return;
            show_progress(progress);
            progress_shown = true;
        };
    }
    Schedule schedule{jobs_the_descriptors_allow(options.jobs), options.max_failures};
    std::vector<ProgramResult> results;
    try {
        results = check_suite(expectations, options.run, options.judging, schedule, hooks);
    } catch (const Interrupted &interrupted) {
        if (progress_shown) std::printf("\r\033[K");
        std::printf("\ninterrupted by %s: %zu of %zu programs checked; %s", strsignal(interrupted.signal()),
                    state.reported.size(), expectations.size(), counts_of(state.reported).c_str());
        throw;
    }
    if (progress_shown) std::printf("\r\033[K");

    std::string details = details_of(results, style);
    std::fputs(details.c_str(), stdout);
    std::string not_run_reason = stop_reason(options.max_failures);
    if (results.size() < expectations.size()) {
        std::printf("\n%s: %zu not run\n", not_run_reason.c_str(), expectations.size() - results.size());
    }
    std::printf("%s%s", details.empty() ? "" : "\n", counts_of(results).c_str());
    check_report();
    write_reports(state,
                  {results, names_not_run(expectations, results.size()), not_run_reason, "", state.suite});
    bool failed =
        std::any_of(results.begin(), results.end(), [](const ProgramResult &r) { return r.failed_run(); });
    return failed ? 1 : 0;
}

// A run that could not go on still leaves JUnit and JSON reports that say why, beside
// what it had checked.
void write_error_reports(RunState &state, const std::string &why) {
    try {
        write_reports(state, {state.reported, {}, "", why, state.suite});
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "qelsuite: %s\n", error.what());
    }
}

int checked_run(int argc, char **argv, RunState &state) {
    try {
        Options options = parse_options(argc, argv);
        if (options.help || options.version) {
            if (options.help) print_usage(stdout);
            if (!options.help) print_version("qelsuite");
            check_report();
            return 0;
        }
        int status = run(options, state);
        check_report();
        return status;
    } catch (const Interrupted &interrupted) {
        write_error_reports(state, interrupted.what());
        return interrupted.exit_status();
    } catch (const UsageError &error) {
        report_usage_error("qelsuite", error.what());
        write_error_reports(state, error.what());
    } catch (const std::exception &error) {
        std::fprintf(stderr, "qelsuite: %s\n", error.what());
        write_error_reports(state, error.what());
    } catch (...) {
        std::fputs("qelsuite: stopped by an unexpected error\n", stderr);
        write_error_reports(state, "stopped by an unexpected error");
    }
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    bool output_open = hold_standard_streams();
    // A reader that goes away shows as a failed write, not as a signal that would leave
    // programs running and temporary directories behind.  The programs start with the
    // default action.
    std::signal(SIGPIPE, SIG_IGN);
    become_subreaper();
    RunState state;
    int status = 2;
    try {
        install_interrupt_handlers();
        if (!output_open) throw ReportLost("standard output is closed: the report cannot be written");
        status = checked_run(argc, argv, state);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "qelsuite: %s\n", error.what());
        write_error_reports(state, error.what());
    }
    end_strays();
    remove_registered_directories();
    return status;
}
