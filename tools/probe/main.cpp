// qelprobe: how does a runtime answer and how safely does it fail?  Calls within the
// contract and out of it into every operation, each in a process of its own,
// classified, in one report.
#include <fnmatch.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "baseline.h"
#include "interruption.h"
#include "layout.h"
#include "pending_file.h"
#include "probe_junit.h"
#include "probe_options.h"
#include "probe_run.h"
#include "report.h"
#include "runtime_selection.h"

namespace {

constexpr int all_clean_status = 0;
constexpr int findings_status = 1;
constexpr int cannot_run_status = 2;

struct CannotRun : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<qel::ProbeCase> selected(const std::vector<qel::ProbeCase> &cases,
                                     const std::vector<std::string> &patterns) {
    if (patterns.empty()) return cases;
    std::vector<qel::ProbeCase> chosen;
    for (const std::string &pattern : patterns) {
        bool matched = false;
        for (const qel::ProbeCase &probe : cases) {
            if (fnmatch(pattern.c_str(), probe.name.c_str(), 0) != 0) continue;
            matched = true;
            bool already = false;
            for (const auto &each : chosen) already = already || each.name == probe.name;
            if (!already) chosen.push_back(probe);
        }
        if (!matched) throw qel::ProbeUsageError("no case is named " + pattern + " (--list shows them)");
    }
    return chosen;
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

int probe(const qel::ProbeOptions &options, qel::PendingFile *junit) {
    std::filesystem::path call_program = qel::default_program_dir() / "qelprobe-call";
    if (!std::filesystem::exists(call_program))
        throw CannotRun("the probe's call program " + call_program.string() + " is missing");
    std::vector<qel::ProbeCase> all_cases = qel::list_cases(call_program);
    std::vector<qel::ProbeCase> cases = selected(all_cases, options.patterns);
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
    qel::ProbeSetup setup{call_program, runtime.environment, options.timeout, options.jobs};
    std::printf("%s\nqelprobe: %zu case%s\n\n", runtime.description().c_str(), cases.size(),
                cases.size() == 1 ? "" : "s");
    std::vector<qel::ProbeResult> results = qel::run_cases(cases, setup);
    std::vector<qel::Standing> standings = qel::standings(baseline ? &*baseline : nullptr, cases, results);
    std::printf("%s\n%s\n%s", qel::case_lines(cases, results).c_str(),
                qel::summary_table(cases, results).c_str(), qel::totals_line(results).c_str());
    if (baseline) std::printf("\n%s", qel::baseline_report(*baseline, cases, standings, all_cases).c_str());
    std::fflush(stdout);
    if (junit != nullptr) junit->commit(qel::probe_junit(cases, results, standings));
    if (new_baseline) new_baseline->commit(qel::baseline_text(cases, results));
    for (const qel::Standing &standing : standings) {
        if (standing.fails()) return findings_status;
    }
    return all_clean_status;
}

// A probe that stops without results still leaves a JUnit report that says why.
void report_stop(qel::PendingFile *junit, const std::string &why) {
    if (junit == nullptr || !junit->pending()) return;
    try {
        junit->commit(qel::probe_error_junit(why));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "qelprobe: %s\n", error.what());
    }
}

}  // namespace

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            qel::print_probe_usage(stdout);
            return all_clean_status;
        }
    }
    qel::install_interrupt_handlers();
    qel::ProbeOptions options;
    try {
        options = qel::parse_probe_options(argc, argv);
    } catch (const qel::ProbeUsageError &error) {
        std::fprintf(stderr, "qelprobe: %s\n", error.what());
        qel::print_probe_usage(stderr);
        return cannot_run_status;
    }
    std::unique_ptr<qel::PendingFile> junit;
    std::string why;
    try {
        // Begun before any case runs, so that a path that cannot be written stops the
        // probe at once.
        junit = begin_output(options.junit_file);
        return probe(options, junit.get());
    } catch (const qel::ProbeUsageError &error) {
        std::fprintf(stderr, "qelprobe: %s\n", error.what());
        qel::print_probe_usage(stderr);
        why = error.what();
    } catch (const qel::Interrupted &interrupted) {
        std::fprintf(stderr, "qelprobe: interrupted\n");
        report_stop(junit.get(), "interrupted by signal " + std::to_string(interrupted.signal()));
        return interrupted.exit_status();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "qelprobe: %s\n", error.what());
        why = error.what();
    }
    report_stop(junit.get(), why);
    return cannot_run_status;
}
