// qelsuite: runs every program of the suite (or those named) and checks its whole
// outcome against its expectations; one line per program, then what differed, then
// "N passed, N failed".  Exit status 0 when all pass, 1 when any fails, 2 when the
// suite cannot be run as asked.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "interruption.h"
#include "junit.h"
#include "keep_output.h"
#include "layout.h"
#include "options.h"
#include "runtime_selection.h"
#include "selection.h"
#include "suite.h"
#include "table.h"

namespace fs = std::filesystem;
using namespace qel;

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE *)>;

std::vector<Expectation> load_chosen(const Options &options, const std::vector<std::string> &all) {
    std::vector<std::string> names;
    try {
        names = select_programs(all, options.patterns);
    } catch (const std::invalid_argument &error) {
        throw UsageError(error.what());
    }
    std::vector<Expectation> expectations;
    for (const auto &name : names) {
        Expectation expectation =
            load_case(options.expected_dir, name, data_model_of(options.run.program_dir / program_of(name)));
        if (!options.returning_only || !expectation.fails()) expectations.push_back(std::move(expectation));
    }
    return expectations;
}

// Opened before any program runs, so that a path that cannot be written costs no run.
File open_junit(const std::optional<fs::path> &path) {
    if (!path) return File(nullptr, std::fclose);
    File file(std::fopen(path->c_str(), "w"), std::fclose);
    if (!file)
        throw std::runtime_error("--junit: cannot write " + path->string() + ": " + std::strerror(errno));
    return file;
}

void write_junit(File &file, const fs::path &path, const std::vector<ProgramResult> &results) {
    std::string xml = junit_xml(results);
    if (std::fwrite(xml.data(), 1, xml.size(), file.get()) != xml.size() ||
        std::fclose(file.release()) != 0) {
        throw std::runtime_error("--junit: cannot write " + path.string() + ": " + std::strerror(errno));
    }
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

int run(Options &options) {
    if (!fs::is_directory(options.expected_dir))
        throw UsageError("no expectations at " + options.expected_dir.string());
    std::vector<std::string> all = programs_in(options.expected_dir);
    std::vector<Expectation> expectations = load_chosen(options, all);
    std::vector<fs::path> programs = existing_programs(options, expectations);
    TableStyle style{0, options.verbose};
    for (const auto &expectation : expectations)
        style.name_width = std::max(style.name_width, expectation.name.size());
    if (options.list) return list_cases(options, expectations, style.name_width);
    if (options.expect_fail_file)
        options.judging.expected_failures = read_name_list(*options.expect_fail_file, all);
    File junit = open_junit(options.junit_file);
    if (options.judging.keep_dir) prepare_keep_dir(*options.judging.keep_dir);
    RuntimeSelection runtime = choose_runtime(options, programs);
    bool terminal = isatty(STDOUT_FILENO);
    bool progress_shown = false;
    std::vector<ProgramResult> reported;
    SuiteHooks hooks;
    std::set<fs::path> asked;  // each program once, however many cases run it
    hooks.admit = [&](const Expectation &expectation) {
        fs::path program = options.run.program_dir / expectation.program;
        if (fs::exists(program) && asked.insert(program).second)
            verify_loading(runtime, program, options.run.wrapper);
    };
    hooks.on_admitted = [&] {
        if (progress_shown) std::printf("\r\033[K");
        progress_shown = false;
        std::printf("%s\n", runtime.description().c_str());
    };
    hooks.on_result = [&](const ProgramResult &result) {
        reported.push_back(result);
        if (progress_shown) std::printf("\r\033[K");
        progress_shown = false;
        std::fputs(program_line(result, style).c_str(), stdout);
        std::fflush(stdout);
    };
    if (terminal) {
        hooks.on_progress = [&](const Progress &progress) {
            if (progress.running.empty()) return;
            show_progress(progress);
            progress_shown = true;
        };
    }
    std::vector<ProgramResult> results;
    try {
        results =
            check_suite(expectations, options.run, options.judging, {options.jobs, options.fail_fast}, hooks);
    } catch (const Interrupted &interrupted) {
        if (progress_shown) std::printf("\r\033[K");
        std::printf("\ninterrupted by %s: %zu of %zu programs checked; %s", strsignal(interrupted.signal()),
                    reported.size(), expectations.size(), counts_of(reported).c_str());
        return interrupted.exit_status();
    }
    if (progress_shown) std::printf("\r\033[K");

    std::string details = details_of(results, style);
    std::fputs(details.c_str(), stdout);
    if (results.size() < expectations.size()) {
        std::printf("\nstopped at the first failure (--fail-fast): %zu not run\n",
                    expectations.size() - results.size());
    }
    if (junit) write_junit(junit, *options.junit_file, results);
    std::printf("%s%s", details.empty() ? "" : "\n", counts_of(results).c_str());
    bool failed =
        std::any_of(results.begin(), results.end(), [](const ProgramResult &r) { return r.failed_run(); });
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char **argv) {
    install_interrupt_handlers();
    try {
        Options options = parse_options(argc, argv);
        if (options.help) {
            print_usage(stdout);
            return 0;
        }
        return run(options);
    } catch (const Interrupted &interrupted) {
        return interrupted.exit_status();
    } catch (const UsageError &error) {
        std::fprintf(stderr, "qelsuite: %s\n", error.what());
        std::fputs("Try 'qelsuite --help'.\n", stderr);
        return 2;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "qelsuite: %s\n", error.what());
        return 2;
    }
}
