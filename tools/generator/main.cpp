// qelgen: programs made from seeds, within the contract, run against a runtime through
// qelgen-run and judged against our runtime's run of the same program.
#include <cstdio>
#include <exception>
#include <string>
#include <thread>

#include "command_line.h"
#include "emit_c.h"
#include "generator_options.h"
#include "json_report.h"
#include "junit_report.h"
#include "layout.h"
#include "runtime_selection.h"
#include "scheduler.h"
#include "seed_baseline.h"
#include "seed_report.h"
#include "seed_run.h"
#include "shell_command.h"
#include "stop_reason.h"
#include "temporary_directory.h"
#include "tool_main.h"

namespace fs = std::filesystem;
using namespace qel;
using namespace qel::generator;

namespace {

constexpr int passed_status = 0;
constexpr int failed_status = 1;

// A seed runs one program at a time, which holds its pipes, its input and the descriptor
// it is watched by, beside the files of its run: ten at most.
constexpr unsigned descriptors_per_seed = 10;

// Looked for once, before any seed starts, so that a missing interpreter stops the tool with one
// message instead of spoiling every run.
fs::path interpreter() {
    fs::path program = default_program_dir() / "qelgen-run";
    if (!fs::exists(program)) throw std::runtime_error("the interpreter " + program.string() + " is missing");
    return program;
}

std::vector<std::string> chosen_cases(const GeneratorOptions &options) {
    std::vector<std::string> all;
    for (std::uint64_t seed = options.seeds.first; seed <= options.seeds.last; ++seed)
        all.push_back(seed_name(seed));
    return select_names(all, options.selection, "seed");
}

// Skips the five characters of 'seed-': 'seed-17' gives 17. Only names made by seed_name may come
// here, since stoull throws on text that does not start as a number.
std::uint64_t seed_of(const std::string &name) { return std::stoull(name.substr(5)); }

// Ends at '--seed' on purpose: the number of the seed reported is still to follow.
std::string reproduce_command(const GeneratorOptions &options) {
    std::string command = "qelgen";
    if (options.runtime_dir) command += " --runtime " + shell_word(options.runtime_dir->string());
    if (options.strict_runtime) command += " --strict";
    return command + " --seed";
}

// Passed and failed are always shown, the other counts only when not zero: three passes, one
// failure and two seeds not reached give '3 passed, 1 failed; 2 not run'.
std::string totals_line(const RunReport &report) {
    std::size_t counts[4] = {};
    for (const CaseReport &each : report.cases) {
        if (each.verdict == Verdict::pass) ++counts[0];
        if (each.verdict == Verdict::fail) ++counts[1];
        if (each.verdict == Verdict::xfail) ++counts[2];
        if (each.verdict == Verdict::xpass) ++counts[3];
    }
    std::string line = std::to_string(counts[0]) + " passed, " + std::to_string(counts[1]) + " failed";
    if (counts[2] != 0) line += ", " + std::to_string(counts[2]) + " known to fail";
    if (counts[3] != 0) line += ", " + std::to_string(counts[3]) + " passed though the baseline lists them";
    if (!report.not_run.empty()) line += "; " + std::to_string(report.not_run.size()) + " not run";
    return line + "\n";
}

// What our runtime's runs depend on: the interpreter, our libraries, the tracer.
std::vector<fs::path> made_by(const fs::path &program, const RuntimeSelection &ours,
                              const std::optional<fs::path> &tracer) {
    // OracleCache joins these files' paths, sizes and times in this order into its identity, so a
    // rebuilt library makes the entries kept before it miss.
    std::vector<fs::path> files = {program};
    for (const LibraryChoice &library : ours.libraries) files.push_back(library.directory / library.soname);
    if (tracer) files.push_back(*tracer);
    return files;
}

// The first `count` failed seeds reduced, each on a thread of its own: a reduction
// runs its trials one after another.
void reduce_first_failures(std::vector<SeedOutcome> &outcomes, std::size_t count, const SeedSetup &setup) {
    std::vector<std::thread> reducers;
    // Sized before any thread starts: each thread keeps a reference to its slot, which growing the
    // vector would invalidate.
    std::vector<std::exception_ptr> errors(count);
    for (SeedOutcome &outcome : outcomes) {
        // Stops once `count` reductions are started; with 0 this is true at the first outcome, so
        // nothing is reduced.
        if (reducers.size() == count) break;
        if (outcome.kind != SeedOutcome::Kind::failed) continue;
        // Taken before emplace_back, while the size is still this thread's index: the first
        // reducer gets slot 0.
        std::exception_ptr &error = errors[reducers.size()];
        reducers.emplace_back([&outcome, &setup, &error] {
            // An exception that left the thread's function would end the whole process, so it is
            // carried to the calling thread instead.
            try {
                reduce_failure(outcome, setup);
            } catch (...) {
                error = std::current_exception();
            }
        });
    }
    // Every thread is joined before anything is rethrown: they use the caller's outcomes and
    // setup, and destroying a joinable thread terminates the process. If several failed, the error
    // of the earliest seed is thrown and the others are dropped.
    for (std::thread &reducer : reducers) reducer.join();
    for (const std::exception_ptr &error : errors)
        if (error) std::rethrow_exception(error);
}

int emit(const GeneratorOptions &options) {
    std::fputs(emit_c(seed_program(options.seeds.first)).c_str(), stdout);
    check_standard_output();
    return passed_status;
}

// Sets up both runtimes, lets the scheduler run the seeds and hand them on, reduces the first
// failures, then builds the report from the outcomes handed on. The exit status comes from the
// report, so a failing seed that the baseline lists does not count against the run by itself.
int generate_and_judge(const GeneratorOptions &options, ToolRun &state) {
    RunReport &report = state.report;
    report.suite.name = options.junit_suite;
    report.totals.assign(std::begin(suite_verdicts), std::end(suite_verdicts));
    std::vector<std::string> cases = chosen_cases(options);
    if (options.list) {
        for (const std::string &name : cases) std::printf("%s\n", name.c_str());
        check_standard_output();
        return passed_status;
    }
    // Filled by hand_on below and read by the --write-baseline writer only when the files are
    // written, so it must be declared before that writer and live until write_all.
    std::vector<std::uint64_t> failing;
    state.files.add("--junit", options.junit_file, junit_xml);
    state.files.add("--json", options.json_file, json_report);
    state.files.add(
        "--write-baseline", options.write_baseline_file,
        [&](const RunReport &) { return seed_baseline_text(failing); }, AfterStop::skip);
    std::optional<SeedBaseline> baseline;
    if (options.baseline_file) baseline = read_seed_baseline(*options.baseline_file);
    fs::path program = interpreter();
    RuntimeSelection candidate =
        select_runtime(options.runtime_dir, default_library_dir(), {program}, options.strict_runtime);
    verify_loading(candidate, program, options.wrapper);
    // No directory is given, so this is our runtime whatever --runtime says; it makes the oracle's
    // runs, while the candidate's are the ones judged.
    RuntimeSelection ours = select_runtime(std::nullopt, default_library_dir(), {program});
    report.suite.properties = {{"runtime", candidate.description()}, {"level", "required"}};

    TemporaryDirectory scratch("qelgen");
    std::optional<fs::path> tracer;
    // Tracing is optional: without the library the tracer stays empty and run_generated leaves the
    // trace out even when asked for one.
    if (fs::exists(default_tracer_library())) tracer = default_tracer_library();
    std::optional<OracleCache> cache;
    if (options.cache_dir) cache.emplace(*options.cache_dir, made_by(program, ours, tracer));
    // Holds a pointer into `cache`, null when --cache was not given, so `cache` must be declared
    // first and not be replaced afterwards.
    OracleRuns oracle_runs(cache ? &*cache : nullptr);
    // The two setups differ only in their environment, ours first and the candidate's second, so
    // that a difference between the runs comes from the libraries.
    SeedSetup setup{{program, ours.environment, options.wrapper, options.timeout, tracer},
                    {program, candidate.environment, options.wrapper, options.timeout, tracer},
                    scratch.path(),
                    &oracle_runs};
    std::printf("%s\nqelgen: %zu seed%s\n\n", candidate.description().c_str(), cases.size(),
                cases.size() == 1 ? "" : "s");
    std::fflush(stdout);

    // One slot per case, made before the scheduler starts: each run writes only its own index and
    // the vector never moves.
    std::vector<std::optional<SeedOutcome>> outcomes(cases.size());
    auto known = [&](std::uint64_t seed) { return baseline && baseline->failing.contains(seed); };
    std::vector<SeedOutcome> handed_on;
    Scheduler scheduler(cases.size(), options.limits_within_descriptors(descriptors_per_seed));
    SchedulerWork work;
    work.run = [&](std::size_t index) {
        outcomes[index] = run_seed(seed_of(cases[index]), setup);
        bool failed = outcomes[index]->kind != SeedOutcome::Kind::passed;
        // True when the outcome is not the expected one: an unlisted seed that fails, or a listed
        // one that passes. A listed seed that fails gives false, as does an unlisted one that
        // passes.
        return failed != known(outcomes[index]->seed);
    };
    // Appends to `failing` and `handed_on` without a lock, so calls must not overlap. They must
    // also come in index order without gaps, because the list of cases not run is worked out from
    // their number alone.
    work.hand_on = [&](std::size_t index) {
        SeedOutcome &outcome = *outcomes[index];
        bool failed = outcome.kind != SeedOutcome::Kind::passed;
        if (failed) failing.push_back(outcome.seed);
        if (failed || known(outcome.seed) || options.verbose) {
            ReportContext seed_context{reproduce_command(options), known(outcome.seed)};
            CaseReport line = seed_case_report(outcome, seed_context);
            std::fputs(seed_line(line).c_str(), stdout);
            // A failure's details wait for the loop after the reduction, which can then show the
            // reduced program.
            if (!failed) std::fputs(line.details.c_str(), stdout);  // its notes
            std::fflush(stdout);
        }
        // Must stay last: the slot's outcome is moved from, and the lines above still read it.
        handed_on.push_back(std::move(outcome));
    };
    SchedulerOutcome ran = scheduler.run(work);
    // Only after scheduler.run has returned, when handed_on no longer grows and the reducers'
    // references into it hold.
    reduce_first_failures(handed_on, options.reduced_seeds, setup);
    for (const SeedOutcome &outcome : handed_on) {
        ReportContext seed_context{reproduce_command(options), known(outcome.seed)};
        // Made afresh, not kept from hand_on, since the reduction may have changed the outcome
        // since its line was printed.
        CaseReport made = seed_case_report(outcome, seed_context);
        if (made.verdict != Verdict::pass && made.verdict != Verdict::xfail)
            std::fputs(("\n--- " + made.name + "\n" + made.details).c_str(), stdout);
        report.cases.push_back(std::move(made));
    }
    if (!handed_on.empty()) std::fputs("\n", stdout);
    report.not_started = ran.not_started;
    report.not_run_reason = stop_reason(options.limits.max_failures);
    // The cases handed on are the first ones, so the rest were not run: with 10 cases and 4
    // reported, cases[4] to cases[9] are listed.
    for (std::size_t i = report.cases.size(); i < cases.size(); ++i) report.not_run.push_back({cases[i], ""});
    std::fputs(totals_line(report).c_str(), stdout);
    check_standard_output();
    state.files.write_all(report);
    return report.fails() ? failed_status : passed_status;
}

}  // namespace

int main(int argc, char **argv) {
    return tool_main("qelgen", [&](ToolRun &state) {
        GeneratorOptions options = parse_generator_options(argc, argv);
        if (options.help) print_generator_usage(stdout);
        // With both flags given, only the help is printed.
        if (options.version && !options.help) print_version("qelgen");
        if (options.help || options.version) return passed_status;
        if (options.emit_c) return emit(options);
        return generate_and_judge(options, state);
    });
}
