#include "options.h"

#include <sstream>
#include <thread>

#include "escape.h"
#include "layout.h"
#include "loader_path.h"

namespace qel {

namespace {

// "16M", "64K", "1000": bytes, with an optional K or M (binary multiples).
std::size_t parse_size(const std::string &text) {
    std::size_t used = 0;
    unsigned long long number = 0;
    try {
        number = std::stoull(text, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    std::string unit = used == 0 ? "" : text.substr(used);
    unsigned long long scale = unit.empty() ? 1 : unit == "K" ? 1024ULL : unit == "M" ? 1024ULL * 1024 : 0;
    if (used == 0 || scale == 0 || number == 0 || number > (1ULL << 40) / scale) {
        throw UsageError("--capture-limit: '" + text + "' is not a size such as 4096, 64K or 16M");
    }
    return static_cast<std::size_t>(number * scale);
}

// The command's own path, when it has one, is made absolute: each run starts in a
// directory of its own.  A bare name is looked for on PATH, wherever the run starts.
std::vector<std::string> split_command(const std::string &text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    if (!words.empty() && words.front().find('/') != std::string::npos)
        words.front() = std::filesystem::absolute(words.front()).lexically_normal().string();
    return words;
}

std::filesystem::path tracer_library(const std::string &text) {
    std::filesystem::path library = std::filesystem::absolute(text).lexically_normal();
    std::string why = loader_path_problem(library.string(), preload_separators);
    if (!why.empty()) throw UsageError("--tracer: " + visible(library.string()) + " cannot be used: " + why);
    return library;
}

// The tracer the runs preload, once the command line has chosen it: the suite's own lies
// alone in its folder, one given with --tracer perhaps among other libraries.
std::optional<TracerPreload> chosen_tracer(const std::optional<std::filesystem::path> &library, bool own) {
    if (!library) return std::nullopt;
    if (!std::filesystem::is_regular_file(*library))
        throw UsageError("no tracer library at " + library->string() + " (--no-trace skips traces)");
    try {
        return tracer_preload(*library, own);
    } catch (const std::runtime_error &error) {
        throw UsageError(std::string(error.what()) + " (--no-trace skips traces)");
    }
}

unsigned cpu_count() {
    unsigned count = std::thread::hardware_concurrency();
    return count == 0 ? 1 : count;
}

}  // namespace

void print_usage(std::FILE *stream) {
    std::fputs(
        "usage: qelsuite [OPTION...] [PROGRAM...]\n"
        "Runs the suite's programs (all, or those named: names or shell-style patterns such\n"
        "as 'min*') and checks stdout, stderr, the exit status, the result record and the\n"
        "trace of each against its expected outcome.\n"
        "\n"
        "Which runtime, and how strictly:\n"
        "  --runtime DIR       use the libqelrt.so.1, libtty.so.1 and libtext.so.1 that DIR\n"
        "                      holds, ours for any it lacks; judge at the required level\n"
        "  --strict            with --runtime: take none of ours; DIR lacking a library the\n"
        "                      chosen programs need is an error\n"
        "  --reference         judge at the reference level (our runtime's own choices)\n"
        "                      also with --runtime; without --runtime it is the default\n"
        "\n"
        "Which programs:\n"
        "  --list              print the programs, with the libraries each links, and exit\n"
        "  --returning         only the programs expected to return normally (status 0)\n"
        "  --expect-fail FILE  programs expected to fail, one a line (# comments): they\n"
        "                      report XFAIL; one that passes reports XPASS and fails the run\n"
        "  -E, --filter-out PATTERN  leave out the programs PATTERN matches (repeatable)\n"
        "  --max-failures N    start no program once N have failed\n"
        "  -x, --fail-fast     stop at the first program that fails (--max-failures 1)\n"
        "\n"
        "How to run them:\n"
        "  -j, --jobs N        at most N runs at a time, a program's three runs among\n"
        "                      them, 1 to 1024 (default: the number of CPUs)\n"
        "  --timeout SEC       time limit of one run, at least 0.001 (default: 10)\n"
        "  --capture-limit SIZE  the most each run may write to stdout and to stderr,\n"
        "                      such as 64K or 16M (default: 16M); more ends the run\n"
        "  --wrap COMMAND      run each program through COMMAND (words split at blanks),\n"
        "                      such as \"valgrind -q --error-exitcode=99\"\n"
        "  --no-trace          do not run the programs under the tracer\n"
        "  --tracer FILE       the tracer's preload library (default: the suite's own)\n"
        "  --programs DIR      the programs to run (default: the suite's own)\n"
        "  --expected DIR      the expected outcomes (default: the suite's own)\n"
        "\n"
        "What to write:\n"
        "  -v, --verbose       show each program's time and every difference in full\n"
        "  --junit FILE        also write the results to FILE as JUnit XML (also when the\n"
        "                      run cannot go on: then with an error case that says why)\n"
        "  --json FILE         also write the results to FILE as one JSON object (also when\n"
        "                      the run cannot go on: then with an error member that says why)\n"
        "  --keep-output DIR   save the stdout, stderr, result file and trace of every run of\n"
        "                      each failing program, and a shell command that repeats the\n"
        "                      run, under DIR/PROGRAM/\n"
        "  --keep-output-all   with --keep-output: of every program\n"
        "  --junit-suite NAME  the JUnit test suite's name (default: qelsuite)\n"
        "  -h, --help          print this and exit\n"
        "  --version           print the version and exit\n"
        "\n"
        "A long option takes its value as --opt VALUE or --opt=VALUE, -j as -j N or -jN.\n"
        "QELSUITE_OPTS holds options (split at blanks) read before the command line's.\n"
        "\n"
        "Exit status: 0 every program passed (or failed as expected), 1 some program failed\n"
        "(or passed against --expect-fail), 2 the suite could not be run as asked (a usage\n"
        "error, a runtime in DIR that cannot serve, an output or the report itself that\n"
        "cannot be written),\n"
        "129, 130, 143 ended by SIGHUP, SIGINT, SIGTERM.\n",
        stream);
}

Options parse_options(int argc, char **argv) {
    Options options;
    options.run.program_dir = default_program_dir();
    std::optional<std::filesystem::path> tracer = default_tracer_library();
    bool own_tracer = true;
    options.expected_dir = default_expected_dir();
    options.limits.jobs = cpu_count();
    bool reference = false;
    auto flag = [](std::vector<std::string> names, bool &target) {
        return OptionSpec{std::move(names), false, [&target](const std::string &) { target = true; }};
    };
    auto valued = [](std::vector<std::string> names, std::function<void(const std::string &)> apply) {
        return OptionSpec{std::move(names), true, std::move(apply)};
    };
    CommandLine line{"qelsuite", "QELSUITE_OPTS", {}, {}};
    line.options = {
        flag({"-h", "--help"}, options.help),
        flag({"--version"}, options.version),
        valued({"--runtime"},
               [&](const std::string &v) { options.runtime_dir = std::filesystem::absolute(v); }),
        flag({"--strict"}, options.strict_runtime),
        flag({"--reference"}, reference),
        valued({"--programs"},
               [&](const std::string &v) {
                   options.run.program_dir = std::filesystem::absolute(v).lexically_normal();
               }),
        valued({"--expected"}, [&](const std::string &v) { options.expected_dir = v; }),
        valued({"--tracer"},
               [&](const std::string &v) {
                   tracer = tracer_library(v);
                   own_tracer = false;
               }),
        OptionSpec{{"--no-trace"}, false, [&](const std::string &) { tracer.reset(); }},
        valued({"--junit"}, [&](const std::string &v) { options.junit_file = v; }),
        valued({"--json"}, [&](const std::string &v) { options.json_file = v; }),
        valued({"--junit-suite"}, [&](const std::string &v) { options.junit_suite = v; }),
        valued({"--wrap"},
               [&](const std::string &v) {
                   options.run.wrapper = split_command(v);
                   if (options.run.wrapper.empty()) throw UsageError("--wrap needs a command");
               }),
        valued({"--timeout"},
               [&](const std::string &v) { options.run.timeout = parse_seconds("--timeout", v); }),
        valued({"--capture-limit"}, [&](const std::string &v) { options.run.capture_limit = parse_size(v); }),
        valued({"-j", "--jobs"}, [&](const std::string &v) { options.limits.jobs = parse_jobs("-j", v); }),
        valued({"--expect-fail"}, [&](const std::string &v) { options.expect_fail_file = v; }),
        valued({"--keep-output"}, [&](const std::string &v) { options.keep.dir = v; }),
        flag({"--keep-output-all"}, options.keep.all),
        flag({"--list"}, options.list),
        flag({"--returning"}, options.returning_only),
        OptionSpec{
            {"-x", "--fail-fast"}, false, [&](const std::string &) { options.limits.max_failures = 1; }},
        valued({"--max-failures"},
               [&](const std::string &v) { options.limits.max_failures = parse_count("--max-failures", v); }),
        valued({"-E", "--filter-out"},
               [&](const std::string &v) { options.selection.excluded.push_back(v); }),
        flag({"-v", "--verbose"}, options.verbose),
    };
    line.operand = [&](const std::string &word) { options.selection.patterns.push_back(word); };
    read_command_line(line, argc, argv);
    options.judging.level = reference || !options.runtime_dir ? Level::reference : Level::required;
    if (options.help || options.version) return options;
    if (options.strict_runtime && !options.runtime_dir) throw UsageError("--strict needs --runtime DIR");
    if (options.keep.all && !options.keep.dir) throw UsageError("--keep-output-all needs --keep-output DIR");
    options.run.tracer = chosen_tracer(tracer, own_tracer);
    return options;
}

}  // namespace qel
