/*
 * Defines the probe's command line and reads it into a ProbeOptions. One description, built by
 * probe_command_line, serves both the parser and the usage text, so an option added there reaches
 * both. Its rows are tied to a particular ProbeOptions, which is why each caller creates the
 * options first and then asks for the description. Combinations that contradict each other are
 * refused only after everything has been read, so the order of the options does not matter.
 */
#include "probe_options.h"

#include <cstdio>

#include "help_text.h"

namespace qel {

namespace {

// The values fill ToolHelp by position, so their order matters. Adjacent literals join into one
// string: a comma lost between two texts would merge them and shift all that follow.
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

// The result refers to the options passed in, at least through the operand handler, so they must
// outlive it.
CommandLine probe_command_line(ProbeOptions &options) {
    CommandLine line{"qelprobe", "QELPROBE_OPTS", {}, {}, false, probe_help()};
    CaseOptionRows rows(options, "case", "cases");
    line.options = {
        rows.runtime(
            {"DIR",
             "probe the libraries DIR holds, ours for the others; each is checked first (SONAME, every "
             "operation), as qelsuite does"}),
        rows.strict(
            {"", "with --runtime: take none of ours; DIR lacking one of the three libraries is an error"}),
        rows.reference_runtime(
            {"DIR",
             "compare each case's class with the class it has on the runtime DIR holds (ours "
             "for the rest), as with --baseline"}),
        rows.preload({"LIB", "preload the library LIB in every case (repeatable), such as a debugging shim"}),
        rows.junit(),
        rows.junit_suite(),
        rows.json(),
        path_option(
            {"--baseline"},
            {"FILE",
             "compare each case's class with FILE's: the exit status says only whether a class changed"},
            options.baseline_file),
        path_option({"--write-baseline"}, {"FILE", "write each case's class to FILE, to compare with later"},
                    options.write_baseline_file),
        rows.jobs(),
        rows.timeout({"SECONDS", "a case's time limit, at least 0.001 (default 5)"}),
        rows.max_failures(),
        rows.fail_fast(),
        rows.list({"", "print the cases and exit"}),
        rows.verbose({"", "show each case's time"}),
        rows.quiet({"", "show only the cases that fail the run, then the summary"}),
        rows.color("classes"),
        rows.help(),
        rows.version(),
    };
    // Has to follow the assignment above, which would replace anything inserted earlier, and needs
    // the --timeout row to be in the list.
    insert_after(line, "--timeout", rows.selection());
    // Words are only collected here, in the order given; whether they match a case is found out in
    // select_cases, once the table has been read.
    line.operand = [&](const std::string &word) { options.selection.patterns.push_back(word); };
    return line;
}

void print_probe_usage(std::FILE *stream) {
    // Nothing reads these options afterwards: they exist because the description needs an object
    // to refer to, and they live until the text is written.
    ProbeOptions options;
    std::fputs(help_text(probe_command_line(options)).c_str(), stream);
}

ProbeOptions parse_probe_options(int argc, char **argv) {
    ProbeOptions options;
    read_case_options(probe_command_line(options), options, argc, argv);
    // Leaves before the checks below, so a request for help or the version is honoured even beside
    // options that conflict.
    if (options.help || options.version) return options;
    if (options.reference_runtime_dir && options.baseline_file)
        throw UsageError(
            "--reference-runtime and --baseline each give the classes to compare with: take one");
    // A limit of 0 means none was set. With one, the run may stop before every chosen case has a
    // class to write.
    if (options.limits.max_failures != 0 && options.write_baseline_file)
        throw UsageError(
            "--write-baseline records every case: it cannot be combined with --max-failures or -x");
    return options;
}

}  // namespace qel
