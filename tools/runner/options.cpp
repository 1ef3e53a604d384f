#include "options.h"

#include <sstream>

#include "layout.h"

namespace qel {

namespace {

std::chrono::milliseconds parse_timeout(const std::string &text) {
    std::size_t used = 0;
    double seconds = 0;
    try {
        seconds = std::stod(text, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    if (used != text.size() || !(seconds > 0) || seconds > 86400) {
        throw UsageError("--timeout: '" + text + "' is not a number of seconds from 0 to 86400");
    }
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

std::vector<std::string> split_words(const std::string &text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

}  // namespace

void print_usage(std::FILE *stream) {
    std::fputs(
        "usage: qelsuite [OPTION...] [PROGRAM...]\n"
        "Runs the suite's programs (all, or those named) and checks stdout, stderr, the exit\n"
        "status, the result record and the trace of each against its expectations.\n"
        "  --runtime DIR     run against the libqelrt, libtty and libtext in DIR\n"
        "  --programs DIR    the programs to run (default: the suite's own)\n"
        "  --expected DIR    the expectations (default: the suite's own)\n"
        "  --tracer FILE     the tracer's preload library (default: the suite's own)\n"
        "  --no-trace        do not check traces\n"
        "  --timeout SEC     time limit of one run (default: 10)\n"
        "  --junit FILE      also write the results to FILE as JUnit XML\n"
        "  --wrap COMMAND    run each program through COMMAND (words split at blanks),\n"
        "                    such as \"valgrind -q --error-exitcode=99\"\n"
        "Exit status: 0 all passed, 1 some failed, 2 the suite could not be run as asked.\n",
        stream);
}

Options parse_options(int argc, char **argv) {
    Options options;
    options.program_dir = default_program_dir();
    options.expected_dir = default_expected_dir();
    options.tracer_library = default_tracer_library();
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
        } else if (argument == "--programs") {
            options.program_dir = value();
        } else if (argument == "--expected") {
            options.expected_dir = value();
        } else if (argument == "--tracer") {
            options.tracer_library = std::filesystem::absolute(value());
        } else if (argument == "--no-trace") {
            options.tracer_library.reset();
        } else if (argument == "--junit") {
            options.junit_file = value();
        } else if (argument == "--wrap") {
            options.wrapper = split_words(value());
            if (options.wrapper.empty()) throw UsageError("--wrap needs a command");
        } else if (argument == "--timeout") {
            options.timeout = parse_timeout(value());
        } else if (!argument.empty() && argument[0] == '-') {
            throw UsageError("unknown option " + argument);
        } else {
            options.programs.push_back(argument);
        }
    }
    if (options.tracer_library && !std::filesystem::exists(*options.tracer_library)) {
        throw UsageError("no tracer library at " + options.tracer_library->string() +
                         " (--no-trace skips traces)");
    }
    return options;
}

}  // namespace qel
