/*
 * Turns the runner's command line into an Options value. parse_options sets default paths, has the
 * table from suite_command_line applied to them, and only then settles what depends on several
 * options at once: the level judged, whether --keep-output-all has its directory, and the tracer
 * to preload. The table's handlers write straight into the caller's Options, so that object must
 * outlive the table. print_usage builds the same table over a throwaway Options, which keeps the
 * help in step with what is parsed. Values refused here end in UsageError.
 */
#include "options.h"

#include <sstream>

#include "escape.h"
#include "help_text.h"
#include "layout.h"
#include "loader_path.h"

namespace qel {

namespace {

// "16M", "64K", "1000": bytes, with an optional K or M (binary multiples).
std::size_t parse_size(const std::string &text) {
    // Stays 0 until a number has been read, and so doubles as the mark of a failed parse.
    std::size_t used = 0;
    unsigned long long number = 0;
    try {
        // stoull stops at the first character that cannot belong to the number and leaves its
        // index in used: "64K" gives 64 and 2, so the unit is "K".
        number = std::stoull(text, &used);
    } catch (const std::exception &) {
        // Text without a leading number and a number too large for the type both throw; either way
        // the text is refused below.
        used = 0;
    }
    std::string unit = used == 0 ? "" : text.substr(used);
    // Scale 0 marks an unknown unit. "16MB" leaves the unit "MB" and is refused, as is the
    // lower-case "16m".
    unsigned long long scale = unit.empty() ? 1 : unit == "K" ? 1024ULL : unit == "M" ? 1024ULL * 1024 : 0;
    // The test for scale 0 must come before the division by scale. Dividing the ceiling of 2^40
    // bytes, instead of multiplying the number first, keeps the product from overflowing: with M
    // the largest number accepted is 1048576. A limit of zero is refused as well.
    if (used == 0 || scale == 0 || number == 0 || number > (1ULL << 40) / scale) {
        throw UsageError("--capture-limit: '" + text + "' is not a size such as 4096, 64K or 16M");
    }
    // "16M" comes to 16 * 1048576 = 16777216 bytes.
    return static_cast<std::size_t>(number * scale);
}

// The command's own path, when it has one, is made absolute: each run starts in a
// directory of its own.  A bare name is looked for on PATH, wherever the run starts.
std::vector<std::string> split_command(const std::string &text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    // Only the first word is rewritten; later words, relative paths among them, stay as typed.
    // Given in /work, "./wrap -q" becomes "/work/wrap" and "-q". Blank text yields no words, which
    // the caller has to handle.
    if (!words.empty() && words.front().find('/') != std::string::npos)
        words.front() = std::filesystem::absolute(words.front()).lexically_normal().string();
    return words;
}

// The path is checked after it is made absolute, because the current directory's name then becomes
// part of what the loader is given. Whether the file exists is left to chosen_tracer, which runs
// once all options are read.
std::filesystem::path tracer_library(const std::string &text) {
    std::filesystem::path library = std::filesystem::absolute(text).lexically_normal();
    std::string why = loader_path_problem(library.string(), preload_separators);
    if (!why.empty()) throw UsageError("--tracer: " + visible(library.string()) + " cannot be used: " + why);
    return library;
}

// The tracer the runs preload, once the command line has chosen it: the suite's own lies
// alone in its folder, one given with --tracer perhaps among other libraries.
std::optional<TracerPreload> chosen_tracer(const std::optional<std::filesystem::path> &library, bool own) {
    // No library means that traces were declined, which is not an error: the runs simply get no
    // tracer.
    if (!library) return std::nullopt;
    if (!std::filesystem::is_regular_file(*library))
        throw UsageError("no tracer library at " + library->string() + " (--no-trace skips traces)");
    // A library that cannot be preloaded is reported as a usage error, so that the message can
    // also name the option that does without it.
    try {
        return tracer_preload(*library, own);
    } catch (const std::runtime_error &error) {
        throw UsageError(std::string(error.what()) + " (--no-trace skips traces)");
    }
}

// The signal statuses in the text are 128 plus the signal's number: SIGHUP 1, SIGINT 2 and SIGTERM
// 15 give 129, 130 and 143.
ToolHelp suite_help() {
    return {
        "[PROGRAM...]",
        "checks the outcome of every program of the suite against a runtime",
        "Runs the suite's programs (all, or those named: names or shell-style patterns such as 'min*') "
        "and checks stdout, stderr, the exit status, the result record and the trace of each against its "
        "expected outcome.",
        "A long option takes its value as --opt VALUE or --opt=VALUE, -j as -j N or -jN; short flags may "
        "run together (-xv).\n"
        "QELSUITE_OPTS holds options only, split into words as a shell splits them (quotes, backslashes), "
        "read before the command line's.",
        "0 every program passed (or failed as expected), 1 some program failed (or passed against "
        "--expect-fail), 2 the suite could not be run as asked (a usage error, a runtime in DIR that "
        "cannot serve, an output or the report itself that cannot be written), "
        "129, 130, 143 ended by SIGHUP, SIGINT, SIGTERM.",
        22,
        "qelsuite"};
}

}  // namespace

// The flag `reference` is kept apart from options because the level also depends on which runtimes
// were named; parse_options weighs them together once everything is read. Handlers here capture
// options by reference, so the returned table must not be used after options is gone.
CommandLine suite_command_line(Options &options, bool &reference) {
    CommandLine line{"qelsuite", "QELSUITE_OPTS", {}, {}, false, suite_help()};
    CaseOptionRows rows(options, "program", "programs");
    line.options = {
        rows.runtime(
            {"DIR",
             "use the libqelrt.so.1, libtty.so.1 and libtext.so.1 that DIR holds, ours for any it lacks; "
             "judge at the required level",
             "Which runtime, and how strictly"}),
        rows.strict({"",
                     "with --runtime: take none of ours; DIR lacking a library the chosen programs need is "
                     "an error"}),
        flag_option({"--reference"},
                    {"",
                     "judge at the reference level (our runtime's own choices) also with --runtime; without "
                     "--runtime it is the default"},
                    reference),
        rows.reference_runtime(
            {"DIR",
             "judge the reference level against the runs of the runtime DIR holds (ours for "
             "any library it lacks) instead of our expected outcomes"}),
        rows.list(
            {"",
             "print the programs, with the libraries each links, and exit; with -v, what each program checks",
             "Which programs"}),
        flag_option({"--returning"}, {"", "only the programs expected to return normally (status 0)"},
                    options.returning_only),
        value_option({"--expect-fail"},
                     {"FILE",
                      "programs expected to fail, one a line (# comments): they report XFAIL; one that "
                      "passes reports XPASS and fails the run"},
                     [&](const std::string &v) { options.expect_fail_file = v; }),
        rows.max_failures(),
        rows.fail_fast(),
        rows.jobs(
            {"N",
             "at most N runs at a time, a program's three runs among them, 1 to 1024 (default: the number "
             "of CPUs)",
             "How to run them"}),
        rows.timeout({"SEC", "time limit of one run, at least 0.001 (default: 10)"}),
        value_option({"--capture-limit"},
                     {"SIZE",
                      "the most each run may write to stdout and to stderr, such as 64K or 16M (default: "
                      "16M); more ends the run"},
                     [&](const std::string &v) { options.capture_limit = parse_size(v); }),
        rows.preload(
            {"LIB",
             "preload the library LIB in every run (repeatable), after the tracer in the traced run, "
             "such as a debugging shim"}),
        value_option({"--wrap"},
                     {"COMMAND",
                      "run each program through COMMAND (words split at blanks), such as \"valgrind -q "
                      "--error-exitcode=99\""},
                     [&](const std::string &v) {
                         options.wrapper = split_command(v);
                         // An empty or blank COMMAND splits into no words, and an empty wrapper
                         // would look the same as no --wrap at all.
                         if (options.wrapper.empty()) throw UsageError("--wrap needs a command");
                     }),
        action_option({"--no-trace"}, {"", "do not run the programs under the tracer"},
                      [&] { options.tracer_library.reset(); }),
        value_option({"--tracer"}, {"FILE", "the tracer's preload library (default: the suite's own)"},
                     [&](const std::string &v) {
                         // The two fields change together: own_tracer is passed on to
                         // tracer_preload by chosen_tracer, and its default of true holds only for
                         // the suite's own library.
                         options.tracer_library = tracer_library(v);
                         options.own_tracer = false;
                     }),
        value_option({"--programs"}, {"DIR", "the programs to run (default: the suite's own)"},
                     [&](const std::string &v) {
                         // Made absolute for the same reason as the wrapper's path: a run starts
                         // in a directory of its own, where a relative path would lead elsewhere.
                         options.program_dir = std::filesystem::absolute(v).lexically_normal();
                     }),
        value_option({"--expected"}, {"DIR", "the expected outcomes (default: the suite's own)"},
                     [&](const std::string &v) { options.expected_dir = v; }),
        rows.verbose({"", "show each program's time and every difference in full", "What to write"}),
        rows.quiet({"", "show only the programs that fail the run, their details and the counts"}),
        rows.color("verdicts"),
        rows.junit({"FILE",
                    "also write the results to FILE as JUnit XML (also when the run cannot go on: then "
                    "with an error case that says why)"}),
        rows.json({"FILE",
                   "also write the results to FILE as one JSON object (also when the run cannot go on: "
                   "then with an error member that says why)"}),
        value_option({"--keep-output"},
                     {"DIR",
                      "save the stdout, stderr, result file and trace of every run of each failing program, "
                      "and a shell command that repeats the run, under DIR/PROGRAM/"},
                     [&](const std::string &v) { options.keep.dir = v; }),
        flag_option({"--keep-output-all"}, {"", "with --keep-output: of every program"}, options.keep.all),
        rows.junit_suite(),
        rows.help(),
        rows.version(),
    };
    // The place of the selection rows is found by the option's name, so renaming --expect-fail
    // above means changing it here too.
    insert_after(line, "--expect-fail", rows.selection());
    line.operand = [&](const std::string &word) { options.selection.patterns.push_back(word); };
    return line;
}

void print_usage(std::FILE *stream) {
    Options options;
    bool reference = false;
    std::fputs(help_text(suite_command_line(options, reference)).c_str(), stream);
}

Options parse_options(int argc, char **argv) {
    Options options;
    // The defaults must be in place before the options are read: a given option then replaces its
    // default, and --no-trace can clear the tracer's. Set afterwards, they would undo the user's
    // choices.
    options.program_dir = default_program_dir();
    options.tracer_library = default_tracer_library();
    options.expected_dir = default_expected_dir();
    bool reference = false;
    read_case_options(suite_command_line(options, reference), options, argc, argv);
    // Without --runtime the level is reference; --runtime DIR alone gives required; adding
    // --reference or a reference runtime to it brings the level back to reference.
    bool at_reference = reference || options.reference_runtime_dir || !options.runtime_dir;
    options.level = at_reference ? Level::reference : Level::required;
    // Help and version return before the checks below, so they still work when the tracer library
    // is absent or the options do not fit together.
    if (options.help || options.version) return options;
    // Checked only now because the two options may come in either order.
    if (options.keep.all && !options.keep.dir) throw UsageError("--keep-output-all needs --keep-output DIR");
    // Looked up last, so that a missing default library does no harm when --no-trace or --tracer
    // has replaced it.
    options.tracer = chosen_tracer(options.tracer_library, options.own_tracer);
    return options;
}

}  // namespace qel
