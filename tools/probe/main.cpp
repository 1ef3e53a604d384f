// qelprobe: how does a runtime answer and how safely does it fail?  Calls within the
// contract and out of it into every operation, each in a process of its own,
// classified, in one report.
#include <cstdio>
#include <string>

#include "baseline.h"
#include "json_report.h"
#include "junit_report.h"
#include "layout.h"
#include "probe_options.h"
#include "probe_report.h"
#include "probe_run.h"
#include "probe_text.h"
#include "runtime_selection.h"
#include "shell_command.h"
#include "stop_reason.h"
#include "tool_main.h"

namespace {

constexpr int all_clean_status = 0;
constexpr int findings_status = 1;

// A case holds its pipes, its input, the descriptor it is watched by and, at its end, its
// record file: ten at most.
constexpr unsigned descriptors_per_case = 10;

std::filesystem::path call_program() {
    std::filesystem::path program = qel::default_program_dir() / "qelprobe-call";
    if (!std::filesystem::exists(program))
        throw std::runtime_error("the probe's call program " + program.string() + " is missing");
    return program;
}

// The command that records this runtime's classes over the baseline: the whole probe,
// since a baseline holds every case.
std::string renew_command(const qel::ProbeOptions &options) {
    std::string command = "qelprobe";
    if (options.runtime_dir) command += " --runtime " + qel::shell_word(options.runtime_dir->string());
    if (options.strict_runtime) command += " --strict";
    return command + " --write-baseline " + qel::shell_word(options.baseline_file->string());
}

// Each case's class on the reference runtime, found as the candidate's are, to compare
// the candidate's with as with a baseline.
qel::Baseline classes_on_reference_runtime(const qel::ProbeOptions &options,
                                           const std::filesystem::path &program,
                                           const std::vector<qel::ProbeCase> &cases, qel::RunReport &report) {
    qel::RuntimeSelection reference =
        qel::select_runtime(options.reference_runtime_dir, qel::default_library_dir(), {program});
    qel::preload_in_runs(reference, options.preload);
    qel::verify_loading(reference, program);
    report.suite.properties.push_back({"reference_runtime", reference.description()});
    std::printf("reference %s\n", reference.description().c_str());
    std::vector<qel::ProbeResult> results(cases.size());
    qel::ProbeSetup setup{
        program,
        reference.environment,
        options.timeout,
        {options.limits_within_descriptors(descriptors_per_case).jobs, 0},
        [](const qel::ProbeCase &, const qel::ProbeResult &) { return false; },
        [&](std::size_t index, qel::ProbeResult result) { results[index] = std::move(result); }};
    qel::run_cases(cases, setup);
    return qel::reference_classes(options.reference_runtime_dir->string(), cases, results);
}

// What the cases came to: the results in the cases' order, and the report built from them.
struct Probed {
    std::vector<qel::ProbeCase> cases;
    std::vector<qel::ProbeResult> results;
};

int probe(const qel::ProbeOptions &options, qel::ToolRun &state) {
    qel::RunReport &report = state.report;
    report.suite.name = options.junit_suite;
    report.totals.assign(std::begin(qel::all_verdicts), std::end(qel::all_verdicts));
    Probed probed;
    if (!options.list) {
        state.files.add("--junit", options.junit_file, qel::junit_xml);
        state.files.add("--json", options.json_file, qel::json_report);
        state.files.add(
            "--write-baseline", options.write_baseline_file,
            [&](const qel::RunReport &) { return qel::baseline_text(probed.cases, probed.results); },
            qel::AfterStop::skip);
    }
    std::filesystem::path program = call_program();
    std::vector<qel::ProbeCase> all_cases = qel::list_cases(program);
    std::vector<qel::ProbeCase> cases = qel::select_cases(all_cases, options.selection);
    qel::require_cases(cases.size(), options.selection, "case");
    for (const qel::ProbeCase &probe : cases)
        report.chosen.push_back({probe.name, qel::group_of(probe.name)});
    if (options.list) {
        std::fputs(qel::case_listing(cases).c_str(), stdout);
        return all_clean_status;
    }
    std::optional<qel::Baseline> baseline;
    if (options.baseline_file) {
        baseline = qel::read_baseline(*options.baseline_file);
        baseline->renew_command = renew_command(options);
    }
    qel::RuntimeSelection runtime = qel::select_runtime(options.runtime_dir, qel::default_library_dir(),
                                                        {program}, options.strict_runtime);
    qel::preload_in_runs(runtime, options.preload);
    qel::verify_loading(runtime, program);
    report.suite.properties = {{"runtime", runtime.description()}};
    std::printf("%s\n", runtime.description().c_str());
    if (options.reference_runtime_dir)
        baseline = classes_on_reference_runtime(options, program, cases, report);
    const qel::Baseline *compared = baseline ? &*baseline : nullptr;
    auto standing = [&](const qel::ProbeCase &probe, const qel::ProbeResult &result) {
        return qel::standings(compared, {probe}, {result}).front();
    };
    qel::ProbeSetup setup{program,
                          runtime.environment,
                          options.timeout,
                          options.limits_within_descriptors(descriptors_per_case),
                          [&](const qel::ProbeCase &probe, const qel::ProbeResult &result) {
                              return standing(probe, result).fails();
                          },
                          [&](std::size_t index, qel::ProbeResult result) {
                              report.cases.push_back(qel::probe_case_report(
                                  cases[index], result, standing(cases[index], result), compared));
                              probed.cases.push_back(cases[index]);
                              probed.results.push_back(std::move(result));
                          }};
    std::printf("qelprobe: %zu case%s\n\n", cases.size(), cases.size() == 1 ? "" : "s");
    report.not_started = qel::run_cases(cases, setup).not_started;
    report.list_not_run(qel::stop_reason(options.limits.max_failures));
    std::fputs(qel::probe_text({probed.cases, probed.results, report.not_run.size(), report.not_run_reason},
                               compared, all_cases,
                               {options.verbose, options.quiet, qel::terminal_style(options.color).color})
                   .c_str(),
               stdout);
    qel::check_standard_output();
    state.files.write_all(report);
    // A run that records a baseline succeeds once it is written, whatever the classes.
    if (options.write_baseline_file) return all_clean_status;
    return report.fails() ? findings_status : all_clean_status;
}

}  // namespace

int main(int argc, char **argv) {
    return qel::tool_main("qelprobe", [&](qel::ToolRun &state) {
        qel::ProbeOptions options = qel::parse_probe_options(argc, argv);
        if (options.help) qel::print_probe_usage(stdout);
        if (options.version && !options.help) qel::print_version("qelprobe");
        if (options.help || options.version) return all_clean_status;
        return probe(options, state);
    });
}
