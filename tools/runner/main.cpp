// qelsuite: runs every program of the suite (or those named) and checks its whole
// outcome against its expectations; one line per program, then what differed, then
// "N passed, N failed".  Exit status 0 when all pass, 1 when any fails, 2 when the
// suite cannot be run as asked or its report cannot be written, 128 + N when signal N
// stopped it.

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "escape.h"
#include "interruption.h"
#include "json_report.h"
#include "junit_report.h"
#include "keep_output.h"
#include "layout.h"
#include "live_table.h"
#include "options.h"
#include "program_report.h"
#include "runtime_selection.h"
#include "stop_reason.h"
#include "suite.h"
#include "suite_cases.h"
#include "suite_plan.h"
#include "table.h"
#include "tool_main.h"

namespace fs = std::filesystem;
using namespace qel;

namespace {

// Each run holds a dozen descriptors at most (its pipes, its input, its directories),
// and so does the loader's question asked beside the runs.
constexpr unsigned descriptors_per_run = 12;

// A report or kept output that can no longer be written ends the runs in progress and
// starts no more.
template <typename Write>
void stopping_runs(Write &&write) {
    try {
        write();
    } catch (const std::exception &) {
        stop_runs(SIGPIPE);
        throw;
    }
}

void end_of_run(const Options &options, const std::vector<ProgramResult> &results, const TableStyle &style,
                RunReport &report) {
    std::string details = details_of(results, style);
    std::fputs(details.c_str(), stdout);
    report.list_not_run(stop_reason(options.limits.max_failures));
    if (!report.not_run.empty())
        std::printf("\n%s: %zu not run\n", report.not_run_reason.c_str(), report.not_run.size());
    std::printf("%s%s", details.empty() ? "" : "\n", counts_of(results).c_str());
    check_standard_output();
}

int run(const Options &options, ToolRun &state) {
    RunReport &report = state.report;
    report.suite.name = options.junit_suite;
    report.totals.assign(std::begin(suite_verdicts), std::end(suite_verdicts));
    if (!options.list) {
        state.files.add("--junit", options.junit_file, junit_xml);
        state.files.add("--json", options.json_file, json_report);
    }
    if (!fs::is_directory(options.expected_dir))
        throw UsageError("no expectations at " + options.expected_dir.string());
    std::vector<std::string> all = programs_in(options.expected_dir);
    std::vector<Expectation> expectations = load_chosen(options, all);
    for (const auto &expectation : expectations) report.chosen.push_back({expectation.name, ""});
    std::vector<fs::path> programs = existing_programs(options, expectations);
    TerminalStyle terminal = terminal_style(options.color);
    TableStyle style{0, options.verbose, options.quiet, terminal.color, options.keep};
    for (const auto &expectation : expectations)
        style.name_width = std::max(style.name_width, visible_inline(expectation.name).size());
    if (options.list) {
        std::fputs(case_listing(options, expectations).c_str(), stdout);
        return 0;
    }
    // The runtime is checked before anything runs; where each program loads it from is
    // asked as the suite goes (admit).
    const SuitePlan plan = plan_suite(options, all, programs, [&](const RuntimeSelection &runtime) {
        report.suite.properties = {{"runtime", runtime.description()}, {"level", level_name(options.level)}};
    });
    const RuntimeSelection &runtime = plan.runtime;
    const std::optional<RuntimeSelection> &reference = plan.reference;
    if (reference) report.suite.properties.push_back({"reference_runtime", reference->description()});

    LiveTable table(terminal.progress);
    std::vector<ProgramResult> results;
    SuiteHooks hooks;
    std::set<fs::path> asked;  // each program once, however many cases run it
    hooks.admit = [&](const Expectation &expectation) {
        fs::path program = options.program_dir / expectation.program;
        if (!fs::exists(program) || !asked.insert(program).second) return;
        verify_loading(runtime, program, options.wrapper);
        if (reference) verify_loading(*reference, program, options.wrapper);
    };
    hooks.on_admitted = [&] {
        stopping_runs([&] {
            table.print(runtime.description() + "\n" +
                        (reference ? "reference " + reference->description() + "\n" : ""));
        });
    };
    // What the runs left is kept (when asked) and let go: the end of the run needs only
    // the findings.
    hooks.on_result = [&](ProgramResult &&result) {
        stopping_runs([&] {
            if (result.verdict == Verdict::fail || result.verdict == Verdict::xfail)
                result.checks = program_checks(options.expected_dir, program_of(result.name));
            keep_output(options.keep, result);
            result.release_outputs();
            report.cases.push_back(program_case_report(result));
            if (!style.quiet || result.failed_run()) table.print(program_line(result, style));
            results.push_back(std::move(result));
        });
    };
    hooks.on_progress = [&](const Progress &progress) { table.show(progress); };
    SchedulerLimits limits = options.limits_within_descriptors(descriptors_per_run);
    try {
        report.not_started = check_suite(expectations, plan.run, plan.judging, limits, hooks).not_started;
    } catch (const Interrupted &interrupted) {
        table.clear_progress();
        std::printf("\ninterrupted by %s: %zu of %zu programs checked; %s", strsignal(interrupted.signal()),
                    results.size(), expectations.size(), counts_of(results).c_str());
        throw;
    }
    table.clear_progress();
    end_of_run(options, results, style, report);
    state.files.write_all(report);
    return report.fails() ? 1 : 0;
}

}  // namespace

int main(int argc, char **argv) {
    return tool_main("qelsuite", [&](ToolRun &state) {
        Options options = parse_options(argc, argv);
        if (options.help) print_usage(stdout);
        if (options.version && !options.help) print_version("qelsuite");
        if (options.help || options.version) return 0;
        return run(options, state);
    });
}
