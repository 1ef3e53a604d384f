#include "options.h"

#include <sstream>
#include <thread>

#include "layout.h"

namespace qel {

namespace {

std::chrono::nanoseconds parse_timeout(const std::string &text) {
    std::size_t used = 0;
    double seconds = 0;
    try {
        seconds = std::stod(text, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    if (used != text.size() || !(seconds >= 0.001) || seconds > 86400) {
        throw UsageError("--timeout: '" + text + "' is not a number of seconds from 0.001 to 86400");
    }
    return std::chrono::nanoseconds(static_cast<long long>(seconds * 1e9));
}

unsigned parse_jobs(const std::string &text) {
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(text) < 1) {
        throw UsageError("-j: '" + text + "' is not a number of jobs from 1 to 9999");
    }
    return static_cast<unsigned>(std::stoi(text));
}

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

std::vector<std::string> split_words(const std::string &text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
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
        "  -x, --fail-fast     stop at the first program that fails\n"
        "\n"
        "How to run them:\n"
        "  -j, --jobs N        run N programs at a time (default: the number of CPUs)\n"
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
        "  --junit FILE        also write the results to FILE as JUnit XML\n"
        "  --keep-output DIR   save the stdout, stderr, result file and trace of every run of\n"
        "                      each failing program, and a shell command that repeats the\n"
        "                      run, under DIR/PROGRAM/\n"
        "  --keep-output-all   with --keep-output: of every program\n"
        "  -h, --help          print this and exit\n"
        "\n"
        "Exit status: 0 every program passed (or failed as expected), 1 some program failed\n"
        "(or passed against --expect-fail), 2 the suite could not be run as asked (a usage\n"
        "error, a runtime in DIR that cannot serve, an output that cannot be written),\n"
        "129, 130, 143 ended by SIGHUP, SIGINT, SIGTERM.\n",
        stream);
}

Options parse_options(int argc, char **argv) {
    Options options;
    options.run.program_dir = default_program_dir();
    options.run.tracer_library = default_tracer_library();
    options.expected_dir = default_expected_dir();
    options.jobs = cpu_count();
    bool reference = false;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError(argument + " needs a value");
            return argv[++i];
        };
        if (argument == "-h" || argument == "--help") {
            options.help = true;
        } else if (argument == "--runtime") {
            options.runtime_dir = std::filesystem::absolute(value());
        } else if (argument == "--strict") {
            options.strict_runtime = true;
        } else if (argument == "--reference") {
            reference = true;
        } else if (argument == "--programs") {
            options.run.program_dir = value();
        } else if (argument == "--expected") {
            options.expected_dir = value();
        } else if (argument == "--tracer") {
            options.run.tracer_library = std::filesystem::absolute(value());
        } else if (argument == "--no-trace") {
            options.run.tracer_library.reset();
        } else if (argument == "--junit") {
            options.junit_file = value();
        } else if (argument == "--wrap") {
            options.run.wrapper = split_words(value());
            if (options.run.wrapper.empty()) throw UsageError("--wrap needs a command");
        } else if (argument == "--timeout") {
            options.run.timeout = parse_timeout(value());
        } else if (argument == "--capture-limit") {
            options.run.capture_limit = parse_size(value());
        } else if (argument == "-j" || argument == "--jobs") {
            options.jobs = parse_jobs(value());
        } else if (argument.starts_with("-j") && argument.size() > 2) {
            options.jobs = parse_jobs(argument.substr(2));
        } else if (argument == "--expect-fail") {
            options.expect_fail_file = value();
        } else if (argument == "--keep-output") {
            options.judging.keep_dir = value();
        } else if (argument == "--keep-output-all") {
            options.judging.keep_all = true;
        } else if (argument == "--list") {
            options.list = true;
        } else if (argument == "--returning") {
            options.returning_only = true;
        } else if (argument == "-x" || argument == "--fail-fast") {
            options.fail_fast = true;
        } else if (argument == "-v" || argument == "--verbose") {
            options.verbose = true;
        } else if (!argument.empty() && argument[0] == '-') {
            throw UsageError("unknown option " + argument);
        } else {
            options.patterns.push_back(argument);
        }
    }
    options.judging.level = reference || !options.runtime_dir ? Level::reference : Level::required;
    if (options.strict_runtime && !options.runtime_dir) throw UsageError("--strict needs --runtime DIR");
    if (options.judging.keep_all && !options.judging.keep_dir)
        throw UsageError("--keep-output-all needs --keep-output DIR");
    if (options.run.tracer_library && !std::filesystem::exists(*options.run.tracer_library)) {
        throw UsageError("no tracer library at " + options.run.tracer_library->string() +
                         " (--no-trace skips traces)");
    }
    return options;
}

}  // namespace qel
