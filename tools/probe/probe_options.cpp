#include "probe_options.h"

#include <algorithm>
#include <cstdio>
#include <thread>

#include "runtime_selection.h"

namespace qel {

void print_probe_usage(std::FILE *stream) {
    std::fputs(
        "usage: qelprobe [OPTION...] [CASE...]\n"
        "Makes calls into every operation of the runtime, console and text libraries, within\n"
        "the contract and out of it, each in a process of its own, and says how the runtime\n"
        "took each: clean (the right answer; or, out of the contract, ended the run with a\n"
        "message, earlier output kept), wrong (an answer other than the right one, or a call\n"
        "within the contract that did not come back), accepted (a call out of the contract\n"
        "came back, or the run ended with status 0), crashed (a signal other than SIGABRT),\n"
        "hung (past the time limit), lost output (what was printed before, or any message,\n"
        "is missing).\n"
        "CASE: a case's name or a shell pattern ('qel_array_sub.*'), or an operation's name\n"
        "for all its cases; none: every case.\n"
        "  --runtime DIR          probe the libraries DIR holds, ours for the others; each\n"
        "                         is checked first (SONAME, every operation), as qelsuite does\n"
        "  --strict               with --runtime: take none of ours; DIR lacking one of the\n"
        "                         three libraries is an error\n"
        "  --junit FILE           also write the results as JUnit XML to FILE\n"
        "  --junit-suite NAME     the JUnit test suite's name (default: qelprobe)\n"
        "  --json FILE            also write the results as JSON to FILE\n"
        "  --baseline FILE        compare each case's class with FILE's: the exit status\n"
        "                         says only whether a class changed\n"
        "  --reference-runtime DIR  compare each case's class with the class it has on the\n"
        "                         runtime DIR holds (ours for the rest), as with --baseline\n"
        "  --write-baseline FILE  write each case's class to FILE, to compare with later\n"
        "  -j, --jobs N           run N cases at a time, 1 to 1024 (default: the number of\n"
        "                         CPUs)\n"
        "  --timeout SECONDS      a case's time limit, at least 0.001 (default 5)\n"
        "  -E PATTERN             leave out the cases PATTERN matches (repeatable)\n"
        "  --filter REGEX         only the cases whose name REGEX finds (repeatable: any)\n"
        "  --filter-out REGEX     leave out the cases whose name REGEX finds (repeatable)\n"
        "  --failed-from REPORT   only the cases that failed in REPORT, an earlier --json\n"
        "                         report of qelprobe\n"
        "  --allow-empty          a selection that leaves no case is no error: the run passes\n"
        "  --max-failures N       start no case once N have failed\n"
        "  -x, --fail-fast        stop at the first case that fails (--max-failures 1)\n"
        "  --list                 print the cases and exit\n"
        "  -v, --verbose          show each case's time\n"
        "  -q, --quiet            show only the cases that fail the run, then the summary\n"
        "  --color WHEN           colour the classes: auto (on a terminal, unless NO_COLOR\n"
        "                         is set; FORCE_COLOR also in a pipe), always or never\n"
        "  -h, --help             print this and exit\n"
        "  --version              print the version and exit\n"
        "A long option takes its value as --opt VALUE or --opt=VALUE, -j as -j N or -jN;\n"
        "short flags may run together (-xv).\n"
        "QELPROBE_OPTS holds options only, split into words as a shell splits them (quotes,\n"
        "backslashes), read before the command line's.\n"
        "Exit status: 0 when every case is clean (with --baseline: has the baseline's class;\n"
        "with --write-baseline: the baseline was written), 1 when any is not, 2 when the probe\n"
        "cannot run as asked, 128+N when signal N stopped it.\n",
        stream);
}

ProbeOptions parse_probe_options(int argc, char **argv) {
    ProbeOptions options;
    options.selection.in_pattern_order = true;  // the report follows the cases as asked
    options.limits.jobs = std::max(1u, std::thread::hardware_concurrency());
    auto flag = [](std::vector<std::string> names, bool &target) {
        return OptionSpec{std::move(names), false, [&target](const std::string &) { target = true; }};
    };
    auto path = [](std::vector<std::string> names, std::optional<std::filesystem::path> &target) {
        return OptionSpec{std::move(names), true, [&target](const std::string &value) { target = value; }};
    };
    CommandLine line{"qelprobe", "QELPROBE_OPTS", {}, {}};
    line.options = {
        flag({"-h", "--help"}, options.help),
        flag({"--version"}, options.version),
        OptionSpec{{"--runtime"},
                   true,
                   [&](const std::string &value) { options.runtime_dir = runtime_dir_named(value); }},
        flag({"--strict"}, options.strict_runtime),
        OptionSpec{
            {"--reference-runtime"},
            true,
            [&](const std::string &value) { options.reference_runtime_dir = runtime_dir_named(value); }},
        path({"--junit"}, options.junit_file),
        path({"--json"}, options.json_file),
        OptionSpec{{"--junit-suite"}, true, [&](const std::string &value) { options.junit_suite = value; }},
        path({"--baseline"}, options.baseline_file),
        path({"--write-baseline"}, options.write_baseline_file),
        OptionSpec{{"-j", "--jobs"},
                   true,
                   [&](const std::string &value) { options.limits.jobs = parse_jobs("-j", value); }},
        OptionSpec{{"--timeout"},
                   true,
                   [&](const std::string &value) { options.timeout = parse_seconds("--timeout", value); }},
        OptionSpec{{"--max-failures"},
                   true,
                   [&](const std::string &value) {
                       options.limits.max_failures = parse_count("--max-failures", value);
                   }},
        OptionSpec{
            {"-x", "--fail-fast"}, false, [&](const std::string &) { options.limits.max_failures = 1; }},
        flag({"--list"}, options.list),
        flag({"-v", "--verbose"}, options.verbose),
        flag({"-q", "--quiet"}, options.quiet),
        OptionSpec{{"--color"}, true, [&](const std::string &value) { options.color = parse_color(value); }},
    };
    for (OptionSpec &option : selection_options(options.selection)) line.options.push_back(std::move(option));
    line.operand = [&](const std::string &word) { options.selection.patterns.push_back(word); };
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
