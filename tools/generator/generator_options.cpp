/*
 * Turns qelgen's command line into a GeneratorOptions. One table of rows serves both reading and
 * help: each row's action writes straight into the options object the table was made with, so that
 * object must outlive the table. parse_generator_options reads the words through the table, then
 * refuses combinations that no single row can see.
 */
#include "generator_options.h"

#include <charconv>
#include <sstream>

#include "help_text.h"

namespace qel::generator {

namespace {

// from_chars skips no blanks and takes no sign for an unsigned type, so ' 1', '+1' and '-1' are
// refused. A number above 64 bits sets ec, and the check of ptr refuses trailing characters such
// as the 'x' of '12x'.
std::uint64_t parse_seed(const std::string &option, std::string_view text) {
    std::uint64_t value = 0;
    auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size())
        throw UsageError(option + " takes a seed, a whole number from 0: '" + std::string(text) + "'");
    return value;
}

// Splits at the first dash: '5-20' gives 5 and 20. '5-' fails on its empty second half, and
// '1-2-3' fails because '2-3' is not a whole number.
SeedRange parse_range(const std::string &text) {
    std::size_t dash = text.find('-');
    if (dash == std::string::npos) throw UsageError("--seeds takes a range A-B: '" + text + "'");
    SeedRange range{parse_seed("--seeds", std::string_view(text).substr(0, dash)),
                    parse_seed("--seeds", std::string_view(text).substr(dash + 1))};
    // Must come before the length check: the seeds are unsigned, so last - first would wrap to a
    // huge number for a reversed range and be reported as too long.
    if (range.last < range.first) throw UsageError("--seeds: the range " + text + " is empty");
    // The difference is one less than the number of seeds, so ten million seeds are the most
    // allowed: 0-9999999 passes, 0-10000000 does not.
    if (range.last - range.first >= 10000000) throw UsageError("--seeds: the range " + text + " is too long");
    return range;
}

// Splits at white space only; quotes mean nothing here, so 'a "b c"' gives the three words a, "b
// and c". Blank text gives no words.
std::vector<std::string> split_words(const std::string &text) {
    std::istringstream words(text);
    std::vector<std::string> out;
    for (std::string word; words >> word;) out.push_back(word);
    return out;
}

}  // namespace

// seed_of in main.cpp cuts the number back out by the length of the prefix, so the two must change
// together.
std::string seed_name(std::uint64_t seed) { return "seed-" + std::to_string(seed); }

ToolHelp generator_help() {
    return {"[CASE...]",
            "runs programs generated from seeds against a runtime and judges each against ours",
            "Runs programs generated from seeds, within the contract, against a runtime, and judges each "
            "against our runtime's run of the same program by the rules of the required level; a failing "
            "program is reduced to a smallest one, shown as C.\n"
            "CASE: a seed's case ('seed-17') or a shell pattern ('seed-1?'); none: every seed.",
            "A long option takes its value as --opt VALUE or --opt=VALUE, -j as -j N or -jN; short flags may "
            "run together (-xv).\n"
            "QELGEN_OPTS holds options only, split into words as a shell splits them (quotes, backslashes), "
            "read before the command line's.",
            "0 when every seed passes (or fails as the baseline says), 1 when one does not, 2 when qelgen "
            "cannot run as asked, 128+N when signal N stopped it.",
            25,
            "qelgen"};
}

// The actions hold references to `options`, not copies; nothing is stored until the returned table
// is read.
CommandLine generator_command_line(GeneratorOptions &options) {
    CommandLine line{"qelgen", "QELGEN_OPTS", {}, {}, false, generator_help()};
    CaseOptionRows rows(options, "seed", "seeds");
    line.options = {
        value_option({"--seeds"}, {"A-B", "the seeds to run (default: 1-1000)"},
                     [&](const std::string &value) { options.seeds = parse_range(value); }),
        value_option({"--seed"}, {"N", "the one seed N (--seeds N-N)"},
                     [&](const std::string &value) {
                         std::uint64_t seed = parse_seed("--seed", value);
                         options.seeds = {seed, seed};
                     }),
        flag_option({"--emit-c"},
                    {"", "print the program of --seed N as C, its input in a comment, and exit"},
                    options.emit_c),
        rows.runtime(
            {"DIR",
             "judge the libraries DIR holds, ours for the others; each is checked first (SONAME, every "
             "operation), as qelsuite does"}),
        rows.strict({"", "with --runtime: take none of ours"}),
        value_option(
            {"--wrap"},
            {"COMMAND", "run each program through COMMAND (words split at blanks), such as an emulator"},
            [&](const std::string &value) {
                // Assigned, not appended: a second --wrap replaces the first. A value of blanks
                // alone leaves no words and is refused, since an empty wrapper means running
                // without one.
                options.wrapper = split_words(value);
                if (options.wrapper.empty()) throw UsageError("--wrap needs a command");
            }),
        value_option({"--cache"}, {"DIR", "keep our runtime's runs of the programs in DIR, for later runs"},
                     [&](const std::string &value) { options.cache_dir = std::filesystem::absolute(value); }),
        value_option(
            {"--reduce"}, {"N", "reduce the first N failing seeds' programs (default 3)"},
            [&](const std::string &value) { options.reduced_seeds = parse_count("--reduce", value); }),
        action_option({"--no-reduce"}, {"", "reduce none (--reduce 0)"}, [&] { options.reduced_seeds = 0; }),
        rows.junit(),
        rows.junit_suite(),
        rows.json(),
        path_option({"--baseline"},
                    {"FILE",
                     "the seeds FILE lists are known to fail: they do not fail the run, and one of them that "
                     "passes does"},
                    options.baseline_file),
        path_option({"--write-baseline"}, {"FILE", "write the failing seeds to FILE"},
                    options.write_baseline_file),
        rows.jobs(),
        rows.timeout({"SECONDS", "a run's time limit, at least 0.001 (default 10)"}),
        rows.max_failures(),
        rows.fail_fast(),
        rows.list({"", "print the chosen seeds' cases and exit"}),
        rows.verbose({"", "a line for every seed, not only for those that fail"}),
        rows.help(),
        rows.version(),
    };
    insert_after(line, "--timeout", rows.selection());
    // Words that are not options, such as 'seed-1?', become patterns that chosen_cases selects by.
    line.operand = [&](const std::string &word) { options.selection.patterns.push_back(word); };
    return line;
}

// The options object is only there for the table to bind to; the help comes from the rows, not
// from its values.
void print_generator_usage(std::FILE *stream) {
    GeneratorOptions options;
    std::fputs(help_text(generator_command_line(options)).c_str(), stream);
}

GeneratorOptions parse_generator_options(int argc, char **argv) {
    GeneratorOptions options;
    read_case_options(generator_command_line(options), options, argc, argv);
    // Leaves before the checks below, so --help still works beside a combination they would
    // refuse.
    if (options.help || options.version) return options;
    // The default range is 1-1000, so --emit-c alone is refused; --seeds 7-7 serves as well as
    // --seed 7.
    if (options.emit_c && options.seeds.first != options.seeds.last)
        throw UsageError("--emit-c prints one program: give it --seed N");
    // A limit of 0 means none. With a limit the run may end early, and the baseline written would
    // lack the failing seeds it never reached.
    if (options.limits.max_failures != 0 && options.write_baseline_file)
        throw UsageError(
            "--write-baseline records every seed: it cannot be combined with --max-failures or -x");
    return options;
}

}  // namespace qel::generator
