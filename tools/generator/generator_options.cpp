#include "generator_options.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <thread>

#include "command_line.h"

namespace qel::generator {

namespace {

std::uint64_t parse_seed(const std::string &option, std::string_view text) {
    std::uint64_t value = 0;
    auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size())
        throw UsageError(option + " takes a seed, a whole number from 0: '" + std::string(text) + "'");
    return value;
}

SeedRange parse_range(const std::string &text) {
    std::size_t dash = text.find('-');
    if (dash == std::string::npos) throw UsageError("--seeds takes a range A-B: '" + text + "'");
    SeedRange range{parse_seed("--seeds", std::string_view(text).substr(0, dash)),
                    parse_seed("--seeds", std::string_view(text).substr(dash + 1))};
    if (range.last < range.first) throw UsageError("--seeds: the range " + text + " is empty");
    if (range.last - range.first >= 10000000) throw UsageError("--seeds: the range " + text + " is too long");
    return range;
}

std::vector<std::string> split_words(const std::string &text) {
    std::istringstream words(text);
    std::vector<std::string> out;
    for (std::string word; words >> word;) out.push_back(word);
    return out;
}

}  // namespace

std::string seed_name(std::uint64_t seed) { return "seed-" + std::to_string(seed); }

void print_generator_usage(std::FILE *stream) {
    std::fputs(
        "usage: qelgen [OPTION...] [CASE...]\n"
        "Runs programs generated from seeds, within the contract, against a runtime, and\n"
        "judges each against our runtime's run of the same program by the rules of the\n"
        "required level; a failing program is reduced to a smallest one, shown as C.\n"
        "CASE: a seed's case ('seed-17') or a shell pattern ('seed-1?'); none: every seed.\n"
        "  --seeds A-B            the seeds to run (default: 1-1000)\n"
        "  --seed N               the one seed N (--seeds N-N)\n"
        "  --emit-c               print the program of --seed N as C, its input in a comment,\n"
        "                         and exit\n"
        "  --runtime DIR          judge the libraries DIR holds, ours for the others; each is\n"
        "                         checked first (SONAME, every operation), as qelsuite does\n"
        "  --strict               with --runtime: take none of ours\n"
        "  --wrap COMMAND         run each program through COMMAND (words split at blanks),\n"
        "                         such as an emulator\n"
        "  --cache DIR            keep our runtime's runs of the programs in DIR, for later runs\n"
        "  --reduce N             reduce the first N failing seeds' programs (default 3)\n"
        "  --no-reduce            reduce none (--reduce 0)\n"
        "  --junit FILE           also write the results as JUnit XML to FILE\n"
        "  --junit-suite NAME     the JUnit test suite's name (default: qelgen)\n"
        "  --json FILE            also write the results as JSON to FILE\n"
        "  --baseline FILE        the seeds FILE lists are known to fail: they do not fail\n"
        "                         the run, and one of them that passes does\n"
        "  --write-baseline FILE  write the failing seeds to FILE\n"
        "  -j, --jobs N           run N seeds at a time, 1 to 1024 (default: the number of\n"
        "                         CPUs)\n"
        "  --timeout SECONDS      a run's time limit, at least 0.001 (default 10)\n"
        "  -E, --filter-out PATTERN  leave out the seeds PATTERN matches (repeatable)\n"
        "  --max-failures N       start no seed once N have failed\n"
        "  -x, --fail-fast        stop at the first seed that fails (--max-failures 1)\n"
        "  --list                 print the chosen seeds' cases and exit\n"
        "  -v, --verbose          a line for every seed, not only for those that fail\n"
        "  -h, --help             print this and exit\n"
        "  --version              print the version and exit\n"
        "A long option takes its value as --opt VALUE or --opt=VALUE, -j as -j N or -jN.\n"
        "QELGEN_OPTS holds options (split at blanks) read before the command line's.\n"
        "Exit status: 0 when every seed passes (or fails as the baseline says), 1 when one\n"
        "does not, 2 when qelgen cannot run as asked, 128+N when signal N stopped it.\n",
        stream);
}

GeneratorOptions parse_generator_options(int argc, char **argv) {
    GeneratorOptions options;
    options.selection.in_pattern_order = false;
    options.limits.jobs = std::max(1u, std::thread::hardware_concurrency());
    auto flag = [](std::vector<std::string> names, bool &target) {
        return OptionSpec{std::move(names), false, [&target](const std::string &) { target = true; }};
    };
    auto path = [](std::vector<std::string> names, std::optional<std::filesystem::path> &target) {
        return OptionSpec{std::move(names), true, [&target](const std::string &value) { target = value; }};
    };
    CommandLine line{"qelgen", "QELGEN_OPTS", {}, {}};
    line.options = {
        flag({"-h", "--help"}, options.help),
        flag({"--version"}, options.version),
        OptionSpec{{"--runtime"},
                   true,
                   [&](const std::string &value) { options.runtime_dir = std::filesystem::absolute(value); }},
        flag({"--strict"}, options.strict_runtime),
        OptionSpec{{"--seeds"}, true, [&](const std::string &value) { options.seeds = parse_range(value); }},
        OptionSpec{{"--seed"},
                   true,
                   [&](const std::string &value) {
                       std::uint64_t seed = parse_seed("--seed", value);
                       options.seeds = {seed, seed};
                   }},
        flag({"--emit-c"}, options.emit_c),
        flag({"--list"}, options.list),
        OptionSpec{{"--no-reduce"}, false, [&](const std::string &) { options.reduced_seeds = 0; }},
        OptionSpec{{"--reduce"},
                   true,
                   [&](const std::string &value) { options.reduced_seeds = parse_count("--reduce", value); }},
        flag({"-v", "--verbose"}, options.verbose),
        path({"--junit"}, options.junit_file),
        path({"--json"}, options.json_file),
        OptionSpec{{"--junit-suite"}, true, [&](const std::string &value) { options.junit_suite = value; }},
        path({"--baseline"}, options.baseline_file),
        path({"--write-baseline"}, options.write_baseline_file),
        OptionSpec{{"--cache"},
                   true,
                   [&](const std::string &value) { options.cache_dir = std::filesystem::absolute(value); }},
        OptionSpec{{"--wrap"},
                   true,
                   [&](const std::string &value) {
                       options.wrapper = split_words(value);
                       if (options.wrapper.empty()) throw UsageError("--wrap needs a command");
                   }},
        OptionSpec{{"-j", "--jobs"},
                   true,
                   [&](const std::string &value) { options.limits.jobs = parse_jobs("-j", value); }},
        OptionSpec{{"--timeout"},
                   true,
                   [&](const std::string &value) { options.timeout = parse_seconds("--timeout", value); }},
        OptionSpec{{"-E", "--filter-out"},
                   true,
                   [&](const std::string &value) { options.selection.excluded.push_back(value); }},
        OptionSpec{{"--max-failures"},
                   true,
                   [&](const std::string &value) {
                       options.limits.max_failures = parse_count("--max-failures", value);
                   }},
        OptionSpec{
            {"-x", "--fail-fast"}, false, [&](const std::string &) { options.limits.max_failures = 1; }},
    };
    line.operand = [&](const std::string &word) { options.selection.patterns.push_back(word); };
    read_command_line(line, argc, argv);
    if (options.help || options.version) return options;
    if (options.strict_runtime && !options.runtime_dir) throw UsageError("--strict needs --runtime DIR");
    if (options.emit_c && options.seeds.first != options.seeds.last)
        throw UsageError("--emit-c prints one program: give it --seed N");
    if (options.limits.max_failures != 0 && options.write_baseline_file)
        throw UsageError(
            "--write-baseline records every seed: it cannot be combined with --max-failures or -x");
    return options;
}

}  // namespace qel::generator
