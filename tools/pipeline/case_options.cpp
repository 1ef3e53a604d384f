/*
 * Makes the table rows that fill a CaseOptions, and runs the reader over them. A row holds a
 * reference to the CaseOptions it was built with and writes there when the reader applies it, so
 * that object must stay in place for as long as the table is used. Where a row assigns a plain
 * value, the later of two uses wins, which lets the command line override the environment
 * variable. read_case_options comes last: it reads all the words, then does the work that needs
 * the finished options.
 */
#include "case_options.h"

#include <algorithm>
#include <thread>

#include "job_limit.h"
#include "runtime_selection.h"

namespace qel {

namespace {

// hardware_concurrency may return 0 when the count is unknown; the floor of 1 keeps the default
// number of jobs usable.
unsigned cpu_count() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace

// Members are initialised in the order they are declared, so `tool` already holds the name when
// junit_suite copies it; the parameter has been moved from by then. The failure limit starts at 0,
// a value --max-failures cannot give, since parse_count refuses it.
CaseOptions::CaseOptions(std::string tool_name, std::chrono::nanoseconds time_limit)
    : tool(std::move(tool_name)), junit_suite(tool), timeout(time_limit), limits{cpu_count(), 0} {}

SchedulerLimits CaseOptions::limits_within_descriptors(unsigned descriptors_per_case) const {
    // Gives a new value and leaves `limits` as -j set it; the failure limit goes through
    // unchanged.
    return {jobs_the_descriptors_allow(limits.jobs, descriptors_per_case), limits.max_failures};
}

OptionSpec CaseOptionRows::runtime(OptionHelp help) const {
    // The capture binds to the CaseOptions itself, not to this CaseOptionRows, so a row may be
    // used after the object that made it is gone.
    return value_option({"--runtime"}, std::move(help), [&options = options_](const std::string &value) {
        options.runtime_dir = runtime_dir_named(value);
    });
}

OptionSpec CaseOptionRows::strict(OptionHelp help) const {
    return flag_option({"--strict"}, std::move(help), options_.strict_runtime);
}

OptionSpec CaseOptionRows::reference_runtime(OptionHelp help) const {
    return value_option({"--reference-runtime"}, std::move(help),
                        [&options = options_](const std::string &value) {
                            options.reference_runtime_dir = runtime_dir_named(value);
                        });
}

OptionSpec CaseOptionRows::preload(OptionHelp help) const {
    return value_option({"--preload"}, std::move(help), [&options = options_](const std::string &value) {
        // Adds to the list where the other rows replace: libraries from the environment variable
        // come first, then the command line's, in the order given.
        options.preload.push_back(preload_library(value));
    });
}

OptionSpec CaseOptionRows::timeout(OptionHelp help) const {
    return value_option({"--timeout"}, std::move(help), [&options = options_](const std::string &value) {
        options.timeout = parse_seconds("--timeout", value);
    });
}

OptionSpec CaseOptionRows::list(OptionHelp help) const {
    return flag_option({"--list"}, std::move(help), options_.list);
}

OptionSpec CaseOptionRows::verbose(OptionHelp help) const {
    return flag_option({"-v", "--verbose"}, std::move(help), options_.verbose);
}

OptionSpec CaseOptionRows::quiet(OptionHelp help) const {
    return flag_option({"-q", "--quiet"}, std::move(help), options_.quiet);
}

OptionSpec CaseOptionRows::junit(OptionHelp help) const {
    return path_option({"--junit"}, std::move(help), options_.junit_file);
}

OptionSpec CaseOptionRows::json(OptionHelp help) const {
    return path_option({"--json"}, std::move(help), options_.json_file);
}

OptionSpec CaseOptionRows::jobs() const {
    return jobs({"N", "run N " + plural_ + " at a time, 1 to " + std::to_string(most_jobs) +
                          " (default: the number of CPUs)"});
}

OptionSpec CaseOptionRows::jobs(OptionHelp help) const {
    return value_option({"-j", "--jobs"}, std::move(help), [&options = options_](const std::string &value) {
        // An error names -j even when the user wrote --jobs.
        options.limits.jobs = parse_jobs("-j", value);
    });
}

OptionSpec CaseOptionRows::junit_suite() const {
    return value_option({"--junit-suite"},
                        {"NAME", "the JUnit test suite's name (default: " + options_.tool + ")"},
                        [&options = options_](const std::string &value) { options.junit_suite = value; });
}

OptionSpec CaseOptionRows::max_failures() const {
    return value_option({"--max-failures"}, {"N", "start no " + noun_ + " once N have failed"},
                        [&options = options_](const std::string &value) {
                            options.limits.max_failures = parse_count("--max-failures", value);
                        });
}

OptionSpec CaseOptionRows::fail_fast() const {
    // Sets the same field as --max-failures, so the later one counts: "-x --max-failures 3" leaves
    // a limit of 3.
    return action_option({"-x", "--fail-fast"},
                         {"", "stop at the first " + noun_ + " that fails (--max-failures 1)"},
                         [&options = options_] { options.limits.max_failures = 1; });
}

OptionSpec CaseOptionRows::color(const std::string &coloured) const {
    return value_option(
        {"--color"},
        {"WHEN", "colour the " + coloured +
                     ": auto (on a terminal, unless NO_COLOR is set; FORCE_COLOR also in a "
                     "pipe), always or never"},
        [&options = options_](const std::string &value) { options.color = parse_color(value); });
}

OptionSpec CaseOptionRows::help() const {
    // Sets a flag and lets the reading go on, so an unknown option after --help is still a usage
    // error.
    return flag_option({"-h", "--help"}, {"", "print this and exit"}, options_.help);
}

OptionSpec CaseOptionRows::version() const {
    return flag_option({"--version"}, {"", "print the version and exit"}, options_.version);
}

std::vector<OptionSpec> CaseOptionRows::selection() const {
    return selection_options(options_.selection, plural_, options_.tool);
}

void read_case_options(const CommandLine &line, CaseOptions &options, int argc, char **argv) {
    read_command_line(line, argc, argv);
    // Returns before the report is read and the options are checked against each other, so
    // "--strict --help" asks for no --runtime.
    if (options.help || options.version) return;
    read_failed_cases(options.selection, options.tool);
    // Checked after all the words are read, since --runtime may follow --strict, or one may come
    // from the environment variable and the other from the command line.
    if (options.strict_runtime && !options.runtime_dir) throw UsageError("--strict needs --runtime DIR");
}

}  // namespace qel
