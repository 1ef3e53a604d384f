// qelprobe: how safely does a runtime fail?  Out-of-contract calls into every
// operation, each in a process of its own, classified, in one report.
#include <fnmatch.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interruption.h"
#include "layout.h"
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

void list(const std::vector<qel::ProbeCase> &cases) {
    for (const qel::ProbeCase &probe : cases) {
        std::printf("%s  %s(%s), %s\n", probe.name.c_str(), probe.operation.c_str(), probe.arguments.c_str(),
                    probe.meaning.c_str());
    }
}

// Opened before any case runs, so that a path that cannot be written stops the probe
// at once.
std::FILE *open_junit(const std::filesystem::path &path) {
    std::FILE *file = std::fopen(path.c_str(), "w");
    if (file == nullptr) throw CannotRun("cannot write " + path.string() + ": " + std::strerror(errno));
    return file;
}

void write_junit(std::FILE *file, const std::filesystem::path &path, const std::string &xml) {
    bool written = std::fwrite(xml.data(), 1, xml.size(), file) == xml.size();
    if (std::fclose(file) != 0 || !written)
        throw CannotRun("cannot write " + path.string() + ": " + std::strerror(errno));
}

int probe(const qel::ProbeOptions &options) {
    std::filesystem::path call_program = qel::default_program_dir() / "qelprobe-call";
    if (!std::filesystem::exists(call_program))
        throw CannotRun("the probe's call program " + call_program.string() + " is missing");
    std::vector<qel::ProbeCase> cases = selected(qel::list_cases(call_program), options.patterns);
    if (options.list) {
        list(cases);
        return all_clean_status;
    }
    qel::RuntimeSelection runtime = qel::select_runtime(options.runtime_dir, qel::default_library_dir(),
                                                        {call_program}, options.strict_runtime);
    qel::verify_loading(runtime, call_program);
    std::FILE *junit = options.junit_file ? open_junit(*options.junit_file) : nullptr;
    qel::ProbeSetup setup{call_program, runtime.environment, options.timeout, options.jobs};
    std::printf("%s\nqelprobe: %zu case%s\n\n", runtime.description().c_str(), cases.size(),
                cases.size() == 1 ? "" : "s");
    std::vector<qel::ProbeResult> results = qel::run_cases(cases, setup);
    std::printf("%s\n%s\n%s", qel::case_lines(cases, results).c_str(),
                qel::summary_table(cases, results).c_str(), qel::totals_line(results).c_str());
    std::fflush(stdout);
    if (junit != nullptr) write_junit(junit, *options.junit_file, qel::probe_junit(cases, results));
    for (const qel::ProbeResult &result : results) {
        if (result.verdict != qel::Verdict::clean) return findings_status;
    }
    return all_clean_status;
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
    try {
        return probe(qel::parse_probe_options(argc, argv));
    } catch (const qel::ProbeUsageError &error) {
        std::fprintf(stderr, "qelprobe: %s\n", error.what());
        qel::print_probe_usage(stderr);
    } catch (const qel::RuntimeError &error) {
        std::fprintf(stderr, "qelprobe: %s\n", error.what());
    } catch (const qel::Interrupted &interrupted) {
        std::fprintf(stderr, "qelprobe: interrupted\n");
        return interrupted.exit_status();
    } catch (const std::runtime_error &error) {
        std::fprintf(stderr, "qelprobe: %s\n", error.what());
    }
    return cannot_run_status;
}
