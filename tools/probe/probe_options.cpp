#include "probe_options.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "help_text.h"
#include "runtime_selection.h"

namespace qel {

namespace {

ToolHelp probe_help() {
    return {
        "[CASE...]",
        "calls into every operation of a runtime and says how it answers and how it fails",
        "Makes calls into every operation of the runtime, console and text libraries, within the contract "
        "and out of it, each in a process of its own, and says how the runtime took each: clean (the right "
        "answer; or, out of the contract, ended the run with a message, earlier output kept), wrong (an "
        "answer other than the right one, or a call within the contract that did not come back), accepted "
        "(a call out of the contract came back, or the run ended with status 0), crashed (a signal other "
        "than SIGABRT), hung (past the time limit), lost output (what was printed before, or any message, "
        "is missing).\n"
        "CASE: a case's name or a shell pattern ('qel_array_sub.*'), or an operation's name for all its "
        "cases; none: every case.",
        "A long option takes its value as --opt VALUE or --opt=VALUE, -j as -j N or -jN; short flags may "
        "run together (-xv).\n"
        "QELPROBE_OPTS holds options only, split into words as a shell splits them (quotes, backslashes), "
        "read before the command line's.",
        "0 when every case is clean (with --baseline: has the baseline's class; with --write-baseline: the "
        "baseline was written), 1 when any is not, 2 when the probe cannot run as asked, 128+N when signal N "
        "stopped it.",
        25,
        "qelprobe"};
}

}  // namespace

CommandLine probe_command_line(ProbeOptions &options) {
    CommandLine line{"qelprobe", "QELPROBE_OPTS", {}, {}, false, probe_help()};
    line.options = {
        value_option(
            {"--runtime"},
            {"DIR",
             "probe the libraries DIR holds, ours for the others; each is checked first (SONAME, every "
             "operation), as qelsuite does"},
            [&](const std::string &value) { options.runtime_dir = runtime_dir_named(value); }),
        flag_option(
            {"--strict"},
            {"", "with --runtime: take none of ours; DIR lacking one of the three libraries is an error"},
            options.strict_runtime),
        value_option(
            {"--reference-runtime"},
            {"DIR",
             "compare each case's class with the class it has on the runtime DIR holds (ours for the "
             "rest), as with --baseline"},
            [&](const std::string &value) { options.reference_runtime_dir = runtime_dir_named(value); }),
        value_option({"--preload"},
                     {"LIB", "preload the library LIB in every case (repeatable), such as a debugging shim"},
                     [&](const std::string &value) { options.preload.push_back(preload_library(value)); }),
        path_option({"--junit"}, {"FILE", "also write the results as JUnit XML to FILE"}, options.junit_file),
        value_option({"--junit-suite"}, {"NAME", "the JUnit test suite's name (default: qelprobe)"},
                     [&](const std::string &value) { options.junit_suite = value; }),
        path_option({"--json"}, {"FILE", "also write the results as JSON to FILE"}, options.json_file),
        path_option(
            {"--baseline"},
            {"FILE",
             "compare each case's class with FILE's: the exit status says only whether a class changed"},
            options.baseline_file),
        path_option({"--write-baseline"}, {"FILE", "write each case's class to FILE, to compare with later"},
                    options.write_baseline_file),
        value_option({"-j", "--jobs"},
                     {"N", "run N cases at a time, 1 to 1024 (default: the number of CPUs)"},
                     [&](const std::string &value) { options.limits.jobs = parse_jobs("-j", value); }),
        value_option({"--timeout"}, {"SECONDS", "a case's time limit, at least 0.001 (default 5)"},
                     [&](const std::string &value) { options.timeout = parse_seconds("--timeout", value); }),
        value_option({"--max-failures"}, {"N", "start no case once N have failed"},
                     [&](const std::string &value) {
                         options.limits.max_failures = parse_count("--max-failures", value);
                     }),
        action_option({"-x", "--fail-fast"}, {"", "stop at the first case that fails (--max-failures 1)"},
                      [&] { options.limits.max_failures = 1; }),
        flag_option({"--list"}, {"", "print the cases and exit"}, options.list),
        flag_option({"-v", "--verbose"}, {"", "show each case's time"}, options.verbose),
        flag_option({"-q", "--quiet"}, {"", "show only the cases that fail the run, then the summary"},
                    options.quiet),
        value_option(
            {"--color"},
            {"WHEN",
             "colour the classes: auto (on a terminal, unless NO_COLOR is set; FORCE_COLOR also in a "
             "pipe), always or never"},
            [&](const std::string &value) { options.color = parse_color(value); }),
        flag_option({"-h", "--help"}, {"", "print this and exit"}, options.help),
        flag_option({"--version"}, {"", "print the version and exit"}, options.version),
    };
    insert_after(line, "--timeout", selection_options(options.selection, "cases", "qelprobe"));
    line.operand = [&](const std::string &word) { options.selection.patterns.push_back(word); };
    return line;
}

void print_probe_usage(std::FILE *stream) {
    ProbeOptions options;
    std::fputs(help_text(probe_command_line(options)).c_str(), stream);
}

ProbeOptions parse_probe_options(int argc, char **argv) {
    ProbeOptions options;
    options.selection.in_pattern_order = true;  // the report follows the cases as asked
    options.limits.jobs = std::max(1u, std::thread::hardware_concurrency());
    CommandLine line = probe_command_line(options);
    read_command_line(line, argc, argv);
    if (options.help || options.version) return options;
    read_failed_cases(options.selection, "qelprobe");
    if (options.strict_runtime && !options.runtime_dir) throw UsageError("--strict needs --runtime DIR");
    if (options.reference_runtime_dir && options.baseline_file)
        throw UsageError(
            "--reference-runtime and --baseline each give the classes to compare with: take one");
    if (options.limits.max_failures != 0 && options.write_baseline_file)
        throw UsageError(
            "--write-baseline records every case: it cannot be combined with --max-failures or -x");
    return options;
}

}  // namespace qel
