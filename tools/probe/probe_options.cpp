#include "probe_options.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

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
        "CASE: a case's name or a shell pattern ('qel_array_sub.*'); none: every case.\n"
        "  --runtime DIR          probe the libraries DIR holds, ours for the others; each\n"
        "                         is checked first (SONAME, every operation), as qelsuite does\n"
        "  --strict               with --runtime: take none of ours; DIR lacking one of the\n"
        "                         three libraries is an error\n"
        "  --junit FILE           also write the results as JUnit XML to FILE\n"
        "  --baseline FILE        compare each case's class with FILE's: the exit status\n"
        "                         says only whether a class changed\n"
        "  --write-baseline FILE  write each case's class to FILE, to compare with later\n"
        "  -j N                   run N cases at a time (default: the number of CPUs)\n"
        "  --timeout SECONDS      a case's time limit, at least 0.001 (default 5)\n"
        "  --list                 print the cases and exit\n"
        "Exit status: 0 when every case is clean (with --baseline: has the baseline's class),\n"
        "1 when any is not, 2 when the probe cannot run as asked, 128+N when signal N stopped\n"
        "it.\n",
        stream);
}

namespace {

std::chrono::nanoseconds seconds_of(const std::string &text) {
    char *end = nullptr;
    double seconds = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !(seconds >= 0.001 && seconds <= 86400))
        throw ProbeUsageError("'" + text + "' is not a number of seconds from 0.001 to 86400");
    return std::chrono::nanoseconds(static_cast<long long>(seconds * 1e9));
}

unsigned jobs_of(const std::string &text) {
    char *end = nullptr;
    long jobs = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || jobs < 1 || jobs > 1024)
        throw ProbeUsageError("'" + text + "' is not a number of jobs from 1 to 1024");
    return static_cast<unsigned>(jobs);
}

}  // namespace

ProbeOptions parse_probe_options(int argc, char **argv) {
    ProbeOptions options;
    options.jobs = std::max(1u, std::thread::hardware_concurrency());
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw ProbeUsageError(argument + " needs a value");
            return argv[++i];
        };
        if (argument == "--runtime") {
            options.runtime_dir = std::filesystem::absolute(value());
        } else if (argument == "--strict") {
            options.strict_runtime = true;
        } else if (argument == "--junit") {
            options.junit_file = value();
        } else if (argument == "--baseline") {
            options.baseline_file = value();
        } else if (argument == "--write-baseline") {
            options.write_baseline_file = value();
        } else if (argument == "-j" || argument == "--jobs") {
            options.jobs = jobs_of(value());
        } else if (argument.starts_with("-j") && argument.size() > 2) {
            options.jobs = jobs_of(argument.substr(2));
        } else if (argument == "--timeout") {
            options.timeout = seconds_of(value());
        } else if (argument == "--list") {
            options.list = true;
        } else if (!argument.empty() && argument[0] == '-') {
            throw ProbeUsageError("unknown option " + argument);
        } else {
            options.patterns.push_back(argument);
        }
    }
    if (options.strict_runtime && !options.runtime_dir) throw ProbeUsageError("--strict needs --runtime DIR");
    return options;
}

}  // namespace qel
