// qelprobe: how does a runtime answer and how safely does it fail?  Calls within the
// contract and out of it into every operation, each in a process of its own,
// classified, in one report.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "baseline.h"
#include "interruption.h"
#include "layout.h"
#include "pending_file.h"
#include "probe_json.h"
#include "probe_junit.h"
#include "probe_options.h"
#include "probe_run.h"
#include "report.h"
#include "runtime_selection.h"
#include "standard_streams.h"
#include "stop_reason.h"
#include "strays.h"

namespace {

constexpr int all_clean_status = 0;
constexpr int findings_status = 1;
constexpr int cannot_run_status = 2;

struct CannotRun : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<qel::ProbeCase> selected(const std::vector<qel::ProbeCase> &cases,
                                     const qel::NameSelection &selection) {
    std::vector<std::string> names;
    for (const qel::ProbeCase &probe : cases) names.push_back(probe.name);
    std::vector<qel::ProbeCase> kept;
    for (const std::string &name : qel::select_names(names, selection, "case")) {
        kept.push_back(*std::find_if(cases.begin(), cases.end(),
                                     [&](const qel::ProbeCase &probe) { return probe.name == name; }));
    }
    return kept;
}

// A case a line, with the answers a correct runtime may give, if any.
void list(const std::vector<qel::ProbeCase> &cases) {
    for (const qel::ProbeCase &probe : cases) {
        std::string answers;
        for (const std::string &answer : probe.answers)
            answers += (answers.empty() ? "; right: " : " or ") + answer;
        std::printf("%s  %s(%s), %s%s\n", probe.name.c_str(), probe.operation.c_str(),
                    probe.arguments.c_str(), probe.meaning.c_str(), answers.c_str());
    }
}

std::unique_ptr<qel::PendingFile> begin_output(const std::optional<std::filesystem::path> &path) {
    if (!path) return nullptr;
    return std::make_unique<qel::PendingFile>(*path);
}

// The reports written whole at the end, begun when the probe starts.
struct Reports {
    std::unique_ptr<qel::PendingFile> junit, json;
    qel::JunitSuite suite;
    std::string runtime;  // the runtime's description, once it is chosen
};

int probe(const qel::ProbeOptions &options, Reports &reports) {
    qel::PendingFile *junit = reports.junit.get();
    qel::JunitSuite &suite = reports.suite;
    std::filesystem::path call_program = qel::default_program_dir() / "qelprobe-call";
    if (!std::filesystem::exists(call_program))
        throw CannotRun("the probe's call program " + call_program.string() + " is missing");
    std::vector<qel::ProbeCase> all_cases = qel::list_cases(call_program);
    std::vector<qel::ProbeCase> cases = selected(all_cases, options.selection);
    if (options.list) {
        list(cases);
        return all_clean_status;
    }
    std::optional<qel::Baseline> baseline;
    if (options.baseline_file) baseline = qel::read_baseline(*options.baseline_file);
    std::unique_ptr<qel::PendingFile> new_baseline = begin_output(options.write_baseline_file);
    qel::RuntimeSelection runtime = qel::select_runtime(options.runtime_dir, qel::default_library_dir(),
                                                        {call_program}, options.strict_runtime);
    qel::verify_loading(runtime, call_program);
    suite.properties = {{"runtime", runtime.description()}};
    reports.runtime = runtime.description();
    const qel::Baseline *compared = baseline ? &*baseline : nullptr;
    qel::ProbeSetup setup{call_program,
                          runtime.environment,
                          options.timeout,
                          options.jobs,
                          options.max_failures,
                          [&](const qel::ProbeCase &probe, const qel::ProbeResult &result) {
                              return qel::standings(compared, {probe}, {result}).front().fails();
                          }};
    std::printf("%s\nqelprobe: %zu case%s\n\n", runtime.description().c_str(), cases.size(),
                cases.size() == 1 ? "" : "s");
    std::vector<qel::ProbeResult> results = qel::run_cases(cases, setup);
    std::vector<std::string> not_run;
    for (std::size_t i = results.size(); i < cases.size(); ++i) not_run.push_back(cases[i].name);
    cases.erase(cases.begin() + static_cast<std::ptrdiff_t>(results.size()), cases.end());
    std::vector<qel::Standing> standings = qel::standings(compared, cases, results);
    std::printf("%s\n%s\n%s", qel::case_lines(cases, results).c_str(),
                qel::summary_table(cases, results).c_str(), qel::totals_line(results).c_str());
    if (!not_run.empty())
        std::printf("\n%s: %zu not run\n", qel::stop_reason(options.max_failures).c_str(), not_run.size());
    if (baseline) std::printf("\n%s", qel::baseline_report(*baseline, cases, standings, all_cases).c_str());
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        throw CannotRun(std::string("cannot write the report to standard output: ") + std::strerror(errno));
    if (junit != nullptr)
        junit->commit(qel::probe_junit(cases, results, standings, suite, not_run,
                                       qel::stop_reason(options.max_failures)));
    if (reports.json)
        reports.json->commit(qel::probe_json(
            cases, results, standings, {reports.runtime, not_run, qel::stop_reason(options.max_failures)}));
    if (new_baseline) new_baseline->commit(qel::baseline_text(cases, results));
    for (const qel::Standing &standing : standings) {
        if (standing.fails()) return findings_status;
    }
    return all_clean_status;
}

void commit_stop(qel::PendingFile *file, const std::string &bytes) {
    if (file == nullptr || !file->pending()) return;
    try {
        file->commit(bytes);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "qelprobe: %s\n", error.what());
    }
}

// A probe that stops without results still leaves reports that say why.
void report_stop(const Reports &reports, const std::string &why) {
    commit_stop(reports.junit.get(), qel::probe_error_junit(why, reports.suite));
    commit_stop(reports.json.get(), qel::probe_error_json(why, reports.runtime));
}

}  // namespace

int main(int argc, char **argv) {
    if (!qel::hold_standard_streams()) {
        std::fputs("qelprobe: standard output is closed: the report cannot be written\n", stderr);
        return cannot_run_status;
    }
    std::signal(SIGPIPE, SIG_IGN);  // a reader gone shows as a failed write of the report
    qel::become_subreaper();
    qel::install_interrupt_handlers();
    qel::ProbeOptions options;
    try {
        options = qel::parse_probe_options(argc, argv);
    } catch (const qel::UsageError &error) {
        qel::report_usage_error("qelprobe", error.what());
        return cannot_run_status;
    }
    if (options.help) qel::print_probe_usage(stdout);
    if (options.version && !options.help) qel::print_version("qelprobe");
    if (options.help || options.version) return all_clean_status;
    Reports reports;
    reports.suite = {options.junit_suite, {}};
    std::string why;
    try {
        // Begun before any case runs, so that a path that cannot be written stops the
        // probe at once.
        reports.junit = begin_output(options.junit_file);
        reports.json = begin_output(options.json_file);
        return probe(options, reports);
    } catch (const qel::UsageError &error) {
        qel::report_usage_error("qelprobe", error.what());
        why = error.what();
    } catch (const qel::Interrupted &interrupted) {
        std::fprintf(stderr, "qelprobe: interrupted\n");
        report_stop(reports, "interrupted by signal " + std::to_string(interrupted.signal()));
        return interrupted.exit_status();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "qelprobe: %s\n", error.what());
        why = error.what();
    } catch (...) {
        std::fputs("qelprobe: stopped by an unexpected error\n", stderr);
        why = "stopped by an unexpected error";
    }
    report_stop(reports, why);
    return cannot_run_status;
}
