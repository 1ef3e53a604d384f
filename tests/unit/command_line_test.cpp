// The command-line habits every tool shares, in one table over qelsuite, qelprobe and
// qeltrace: values given with '=' or attached, the options of the tool's environment
// variable, --version, exclusion by pattern, near names, and a bad option answered
// with one line and a hint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch.h"
#include "temporary_directory.h"

namespace {

// What the tests need to know about one command. The tables refer to the constants below by
// reference or pointer and do not copy them.
struct Tool {
    // The word that opens the tool's error lines and its version line; hint() and version() build
    // their expected texts from it.
    const char *name;
    const char *path;
    const char *variable;  // the environment variable of default options
};

// The path of each tool comes from a macro that must expand to a string, so the tests start
// whatever binary the build points them at.
const Tool qelsuite{"qelsuite", QEL_RUNNER, "QELSUITE_OPTS"};
const Tool qelprobe{"qelprobe", QEL_PROBE, "QELPROBE_OPTS"};
const Tool qeltrace{"qeltrace", QEL_TRACE_COMMAND, "QELTRACE_OPTS"};
// Takes no part in the large table; it is used in the last test, which compares the tools that
// share the options for running cases.
const Tool qelgen{"qelgen", QEL_GENERATOR, "QELGEN_OPTS"};

// One launch and all that is expected of it. Rows fill the fields by position, so inserting a
// field in the middle shifts the values of every row; the last test builds a Case by position too.
struct Case {
    // Refers to one of the constants above, which live as long as the program, so the reference
    // stays valid.
    const Tool &tool;
    // One element for each word of the command line. An empty string is a word too: the row that
    // gives -j the value "" expects '' to be refused as a number, not reported as a missing value.
    std::vector<std::string> arguments;
    std::string options;  // the environment variable's value; empty: unset
    // In the rows below this is 0 where the tool did what was asked and 2 where it refused. The
    // value 2 also makes the loop demand an empty standard output.
    int status;
    // Searched as plain substrings, with no check of their order. A newline or blank at an end
    // pins the match: "\n1 passed, 0 failed\n" is not found in a line that says "11 passed, 0
    // failed".
    std::vector<std::string> in_out;  // each must appear on standard output
    std::string not_in_out;           // must not appear there (empty: no check)
    // Compared even when empty, so a row that leaves it empty demands that the tool wrote nothing
    // to standard error.
    std::string err;                  // standard error, whole
};

// In a directory of its own, where a word taken for a file's name would leave the file.
qel::ProcessResult run(const Case &each) {
    // Without a value the variable is removed for the tool, so options exported in the shell that
    // runs the tests do not change a row's result.
    std::optional<std::string> options;
    if (!each.options.empty()) options = each.options;
    // New for each row, so the check below sees what this one launch left and nothing from the
    // rows before it.
    qel::TemporaryDirectory directory{"command-line"};
    // The limit of 60 seconds is for the launch as a whole and has nothing to do with the tools'
    // own --timeout, which several rows pass among the arguments.
    qel::ProcessResult result = launch(each.tool.path, each.arguments,
                                       {.environment = {{each.tool.variable, options}},
                                        .directory = directory.path(),
                                        .timeout = std::chrono::seconds(60)});
    // Holds for every row, so a row that really writes a file must name a place outside this
    // directory, as those using /dev/null do. It is EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(std::filesystem::is_empty(directory.path())) << "a file was left";
    return result;
}

// Builds the whole line of a usage error. For qelsuite and "unknown option --bogus" it gives
// "qelsuite: unknown option --bogus; try 'qelsuite --help'" and a newline. Standard error is
// compared as a whole, so a change to this wording in the tools must be made here too. A --runtime
// directory that cannot be used is reported without the hint, and those rows spell out their line
// themselves.
std::string hint(const Tool &tool, const std::string &message) {
    return std::string(tool.name) + ": " + message + "; try '" + tool.name + " --help'\n";
}

// The newline is part of the text, so a version with something added after it does not match.
std::string version(const Tool &tool) { return std::string(tool.name) + " " + QEL_VERSION + "\n"; }

// Each rule is tried on one or more tools, and limits are tried at the edge and one step past it.
// Rows for accepted limits add --list, so the tool prints names and the test does not depend on a
// program finishing within, say, 0.001 seconds. Rows for refused values give the complete message,
// including the option's name and the value as it was typed.
TEST(CommandLine, EveryToolKeepsTheSameHabits) {
    // The largest capture limit is 1099511627776 bytes, which is 1073741824K or 1048576M, so the
    // refused 1099511627777, 1073741825K and 1048577M are each one unit over. For near names,
    // "abxyz" becomes "abort" by changing three letters and is offered it, while "axxyz" needs
    // four and gets no suggestion. In the row with -o, /dev/full refuses every write, so the tool
    // can end with status 0 only if the command line's /dev/null replaced it.
    const std::vector<Case> cases = {
        // A bad option: one line, and where to look.
        {qelsuite, {"--bogus"}, "", 2, {}, "", hint(qelsuite, "unknown option --bogus")},
        {qelprobe, {"--bogus"}, "", 2, {}, "", hint(qelprobe, "unknown option --bogus")},
        {qeltrace, {"--bogus", "minusone"}, "", 2, {}, "", hint(qeltrace, "unknown option --bogus")},
        {qelsuite, {"--runtime"}, "", 2, {}, "", hint(qelsuite, "--runtime needs a value")},
        {qelprobe, {"--runtime"}, "", 2, {}, "", hint(qelprobe, "--runtime needs a value")},
        {qeltrace, {"--runtime"}, "", 2, {}, "", hint(qeltrace, "--runtime needs a value")},
        {qelsuite, {"--list=yes"}, "", 2, {}, "", hint(qelsuite, "--list takes no value")},
        {qelprobe, {"--list=yes"}, "", 2, {}, "", hint(qelprobe, "--list takes no value")},
        // --version, and --help that names the environment variable and the habits.
        {qelsuite, {"--version"}, "", 0, {version(qelsuite)}, "", ""},
        {qelprobe, {"--version"}, "", 0, {version(qelprobe)}, "", ""},
        {qeltrace, {"--version"}, "", 0, {version(qeltrace)}, "", ""},
        {qelsuite,
         {"--help"},
         "",
         0,
         {"QELSUITE_OPTS", "--filter-out", "--max-failures", "--junit-suite"},
         "",
         ""},
        {qelprobe,
         {"--help"},
         "",
         0,
         {"QELPROBE_OPTS", "--filter-out", "--junit-suite", "--version"},
         "",
         ""},
        {qeltrace, {"--help"}, "", 0, {"QELTRACE_OPTS", "--version"}, "", ""},
        // A value after '=' is the same value.
        {qelsuite,
         {"--runtime=/nonexistent"},
         "",
         2,
         {},
         "",
         "qelsuite: --runtime: no directory /nonexistent\n"},
        {qelprobe,
         {"--runtime=/nonexistent"},
         "",
         2,
         {},
         "",
         "qelprobe: --runtime: no directory /nonexistent\n"},
        {qeltrace,
         {"--runtime=/nonexistent", "minusone"},
         "",
         2,
         {},
         "",
         "qeltrace: --runtime: no directory /nonexistent\n"},
        // -j in one range, attached or not.
        {qelsuite, {"-j0"}, "", 2, {}, "", hint(qelsuite, "-j: '0' is not a number of jobs from 1 to 1024")},
        {qelprobe,
         {"--jobs=1025"},
         "",
         2,
         {},
         "",
         hint(qelprobe, "-j: '1025' is not a number of jobs from 1 to 1024")},
        {qelprobe,
         {"-j", "x"},
         "",
         2,
         {},
         "",
         hint(qelprobe, "-j: 'x' is not a number of jobs from 1 to 1024")},
        // Numbers at their edges and one past them: at most 1024 jobs, at least one.
        {qelsuite, {"--list", "-j1024", "minusone"}, "", 0, {"minusone "}, "", ""},
        {qelprobe, {"--list", "-j", "1024", "qel_idiv.by-zero"}, "", 0, {"qel_idiv.by-zero "}, "", ""},
        {qelsuite,
         {"-j1025"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "-j: '1025' is not a number of jobs from 1 to 1024")},
        {qelsuite,
         {"-j", "-1"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "-j: '-1' is not a number of jobs from 1 to 1024")},
        {qelsuite,
         {"-j", ""},
         "",
         2,
         {},
         "",
         hint(qelsuite, "-j: '' is not a number of jobs from 1 to 1024")},
        // A time limit from 0.001 to 86400 seconds, at both edges and one past; nothing
        // that is not a number of seconds.
        {qelsuite, {"--list", "--timeout", "0.001", "minusone"}, "", 0, {"minusone "}, "", ""},
        {qelprobe, {"--list", "--timeout=86400", "qel_idiv.by-zero"}, "", 0, {"qel_idiv.by-zero "}, "", ""},
        {qelsuite, {"--list", "--timeout", "1e-3", "minusone"}, "", 0, {"minusone "}, "", ""},
        {qelsuite,
         {"--timeout", "0.0009"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "--timeout: '0.0009' is not a number of seconds from 0.001 to 86400")},
        {qelprobe,
         {"--timeout", "86400.01"},
         "",
         2,
         {},
         "",
         hint(qelprobe, "--timeout: '86400.01' is not a number of seconds from 0.001 to 86400")},
        {qelsuite,
         {"--timeout=nan"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "--timeout: 'nan' is not a number of seconds from 0.001 to 86400")},
        {qelprobe,
         {"--timeout", "inf"},
         "",
         2,
         {},
         "",
         hint(qelprobe, "--timeout: 'inf' is not a number of seconds from 0.001 to 86400")},
        {qelsuite,
         {"--timeout", "-1"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "--timeout: '-1' is not a number of seconds from 0.001 to 86400")},
        {qelsuite,
         {"--timeout", "5s"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "--timeout: '5s' is not a number of seconds from 0.001 to 86400")},
        {qelprobe,
         {"--timeout="},
         "",
         2,
         {},
         "",
         hint(qelprobe, "--timeout: '' is not a number of seconds from 0.001 to 86400")},
        // A count of failures from 1, up to nine digits.
        {qelsuite, {"--list", "--max-failures", "1", "minusone"}, "", 0, {"minusone "}, "", ""},
        {qelprobe,
         {"--list", "--max-failures=999999999", "qel_idiv.by-zero"},
         "",
         0,
         {"qel_idiv.by-zero "},
         "",
         ""},
        {qelsuite,
         {"--max-failures", "0"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "--max-failures: '0' is not a count from 1")},
        {qelprobe,
         {"--max-failures", "0"},
         "",
         2,
         {},
         "",
         hint(qelprobe, "--max-failures: '0' is not a count from 1")},
        {qelsuite,
         {"--max-failures", "1000000000"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "--max-failures: '1000000000' is not a count from 1")},
        {qelsuite,
         {"--max-failures", "-1"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "--max-failures: '-1' is not a count from 1")},
        // A capture limit from one byte to 1 TiB, in bytes, K or M.
        {qelsuite, {"--list", "--capture-limit", "1", "minusone"}, "", 0, {"minusone "}, "", ""},
        {qelsuite, {"--list", "--capture-limit", "1K", "minusone"}, "", 0, {"minusone "}, "", ""},
        {qelsuite, {"--list", "--capture-limit=1048576M", "minusone"}, "", 0, {"minusone "}, "", ""},
        {qelsuite, {"--list", "--capture-limit=1099511627776", "minusone"}, "", 0, {"minusone "}, "", ""},
        {qelsuite,
         {"--capture-limit", "0"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "--capture-limit: '0' is not a size such as 4096, 64K or 16M")},
        {qelsuite,
         {"--capture-limit", "0K"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "--capture-limit: '0K' is not a size such as 4096, 64K or 16M")},
        {qelsuite,
         {"--capture-limit", "1048577M"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "--capture-limit: '1048577M' is not a size such as 4096, 64K or 16M")},
        {qelsuite,
         {"--capture-limit", "1073741825K"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "--capture-limit: '1073741825K' is not a size such as 4096, 64K or 16M")},
        {qelsuite,
         {"--capture-limit", "1099511627777"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "--capture-limit: '1099511627777' is not a size such as 4096, 64K or 16M")},
        {qelsuite,
         {"--capture-limit", "-1"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "--capture-limit: '-1' is not a size such as 4096, 64K or 16M")},
        {qelsuite,
         {"--capture-limit", "1k"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "--capture-limit: '1k' is not a size such as 4096, 64K or 16M")},
        {qelsuite,
         {"--capture-limit", "1G"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "--capture-limit: '1G' is not a size such as 4096, 64K or 16M")},
        {qelsuite,
         {"--capture-limit", "16MB"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "--capture-limit: '16MB' is not a size such as 4096, 64K or 16M")},
        {qelsuite,
         {"--capture-limit", "M"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "--capture-limit: 'M' is not a size such as 4096, 64K or 16M")},
        {qelsuite,
         {"--capture-limit", ""},
         "",
         2,
         {},
         "",
         hint(qelsuite, "--capture-limit: '' is not a size such as 4096, 64K or 16M")},
        // The environment's options come first, the command line's after them.
        {qelsuite, {}, "--version", 0, {version(qelsuite)}, "", ""},
        {qelprobe, {}, "--version", 0, {version(qelprobe)}, "", ""},
        {qeltrace, {}, "--version", 0, {version(qeltrace)}, "", ""},
        {qelsuite,
         {"--list", "minusone"},
         "--frobnicate",
         2,
         {},
         "",
         hint(qelsuite, "QELSUITE_OPTS: unknown option --frobnicate")},
        // The command line has the last word over the variable's options, either way round.
        {qelsuite,
         {"--expected", QEL_EXPECTED_DIR, "--list", "minusone"},
         "--expected /no-such",
         0,
         {"minusone "},
         "",
         ""},
        {qelsuite,
         {"--expected", "/no-such", "--list", "minusone"},
         "--expected " QEL_EXPECTED_DIR,
         2,
         {},
         "",
         hint(qelsuite, "no expectations at /no-such")},
        {qelprobe,
         {"--runtime", "/no-such", "qel_idiv.by-zero"},
         "--runtime " QEL_ENDING_RUNTIME_DIR,
         2,
         {},
         "",
         "qelprobe: --runtime: no directory /no-such\n"},
        {qeltrace, {"-o", "/dev/null", "minusone"}, "-o /dev/full", 0, {"-1\n"}, "", ""},
        // A value the variable gives wrongly is refused though the command line gives another.
        {qelsuite,
         {"--timeout", "5", "--list", "minusone"},
         "--timeout 0",
         2,
         {},
         "",
         hint(qelsuite, "QELSUITE_OPTS: --timeout: '0' is not a number of seconds from 0.001 to 86400")},
        // The variable's words are a whole of their own: options only, each with its value.
        {qelsuite,
         {"minusone"},
         "--junit",
         2,
         {},
         "",
         hint(qelsuite, "QELSUITE_OPTS: --junit needs a value")},
        {qelprobe,
         {"--list"},
         "--write-baseline",
         2,
         {},
         "",
         hint(qelprobe, "QELPROBE_OPTS: --write-baseline needs a value")},
        {qeltrace,
         {"intops"},
         "minusone",
         2,
         {},
         "",
         hint(qeltrace, "QELTRACE_OPTS: 'minusone' is not an option (the variable holds options only)")},
        {qelsuite,
         {"--list", "minusone"},
         "-- --bogus",
         2,
         {},
         "",
         hint(qelsuite, "QELSUITE_OPTS: '--' is not an option (the variable holds options only)")},
        {qelprobe,
         {"--list"},
         "-j x",
         2,
         {},
         "",
         hint(qelprobe, "QELPROBE_OPTS: -j: 'x' is not a number of jobs from 1 to 1024")},
        // Split as a shell splits words: quotes and backslashes hold blanks inside a word.
        {qelsuite, {"minusone"}, "--wrap \"env LANG=C\"", 0, {"PASS minusone"}, "", ""},
        {qelsuite,
         {"--list"},
         "--expected \"/no such\"' dir'",
         2,
         {},
         "",
         hint(qelsuite, "no expectations at /no such dir")},
        {qelsuite,
         {"--list"},
         "--expected=/no\\ such\\\\dir",
         2,
         {},
         "",
         hint(qelsuite, "no expectations at /no such\\dir")},
        {qelsuite,
         {"--list"},
         "--expected \"/no",
         2,
         {},
         "",
         hint(qelsuite, "QELSUITE_OPTS: a quote is not closed")},
        {qelsuite,
         {"--list"},
         "-v \\",
         2,
         {},
         "",
         hint(qelsuite, "QELSUITE_OPTS: a backslash at its end escapes nothing")},
        {qelsuite, {"--list", "--filter-out=minustwo", "m*"}, "-E minusone", 0, {"mid "}, "minus", ""},
        // Exclusion by pattern, by a case's name or its group's.
        {qelsuite, {"--list", "-E", "minus*", "m*"}, "", 0, {"mid "}, "minusone", ""},
        // Regular expressions, found anywhere in the name: --filter keeps, --filter-out leaves out.
        {qelsuite,
         {"--list", "--filter", "greeter\\.(crlf|empty)", "--filter-out=line"},
         "",
         0,
         {"greeter.crlf ", "greeter.empty-input "},
         "empty-line",
         ""},
        {qelsuite,
         {"--list", "--filter", "^mi", "--filter", "two$"},
         "",
         0,
         {"mid ", "minusone ", "minustwo "},
         "intops",
         ""},
        {qelprobe,
         {"--list", "--filter-out", "[a-z]", "qel_idiv"},
         "",
         2,
         {},
         "",
         hint(
             qelprobe,
             "'qel_idiv' --filter-out '[a-z]' leaves no case to run (--allow-empty lets an empty run pass)")},
        {qelsuite,
         {"--list", "--filter", "(min"},
         "",
         2,
         {},
         "",
         hint(qelsuite,
              "--filter: '(min' is not a regular expression: Mismatched '(' and ')' in regular expression")},
        // A selection that leaves nothing is a usage error, unless it is allowed.
        {qelsuite,
         {"--list", "--filter-out", "greeter", "g*"},
         "",
         2,
         {},
         "",
         hint(qelsuite,
              "'g*' --filter-out 'greeter' leaves no program to run (--allow-empty lets an empty run pass)")},
        {qelsuite, {"--list", "--allow-empty", "--filter-out", "greeter", "g*"}, "", 0, {}, "greeter", ""},
        {qelsuite,
         {"--returning", "abort"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "'abort' leaves no returning program to run (--allow-empty lets an empty run pass)")},
        {qelprobe,
         {"-E", "*"},
         "",
         2,
         {},
         "",
         hint(qelprobe, "-E '*' leaves no case to run (--allow-empty lets an empty run pass)")},
        {qelprobe, {"-E", "*", "--allow-empty"}, "", 0, {"qelprobe: 0 cases\n"}, "", ""},
        {qelprobe,
         {"--list", "-E", "*.last-index", "qel_array_sub"},
         "",
         0,
         {"qel_array_sub.first-index "},
         "qel_array_sub.last-index",
         ""},
        // A name that matches nothing: the nearest names, in the same words.
        {qelsuite,
         {"--list", "minusoen"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "no program matches 'minusoen'; did you mean minusone?")},
        // A short name is offered the names up to three edits away, never four.
        {qelsuite,
         {"--list", "abxyz"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "no program matches 'abxyz'; did you mean abort?")},
        {qelsuite,
         {"--list", "axxyz"},
         "",
         2,
         {},
         "",
         hint(qelsuite, "no program matches 'axxyz' (--list shows them)")},
        {qelprobe,
         {"--list", "qel_aray_sub"},
         "",
         2,
         {},
         "",
         hint(qelprobe, "no case matches 'qel_aray_sub'; did you mean qel_array_sub?")},
        // Short flags run together, a value option last among them.
        {qelsuite, {"-xv", "minusone"}, "", 0, {"PASS minusone", " s)\n"}, "", ""},
        {qelsuite, {"-vxj1", "minusone"}, "", 0, {"PASS minusone", " s)\n"}, "", ""},
        {qelprobe, {"-xv", "qel_idiv.by-zero"}, "", 0, {"clean       qel_idiv.by-zero", " s)\n"}, "", ""},
        {qelsuite, {"-xz", "minusone"}, "", 2, {}, "", hint(qelsuite, "unknown option -z")},
        // Quiet: only what fails the run, and the counts.
        {qelsuite, {"-q", "minusone", "sumassert"}, "", 0, {"2 passed, 0 failed\n"}, "PASS", ""},
        {qelprobe, {"--quiet", "qel_idiv.by-zero"}, "", 0, {"\n1 clean, 0 wrong"}, "qel_idiv.by-zero", ""},
        // Two patterns that name one case run it once.
        {qelsuite, {"-q", "minusone", "minus?ne", "m*one"}, "", 0, {"\n1 passed, 0 failed\n"}, "PASS", ""},
        {qelprobe, {"-q", "qel_idiv.by-zero", "qel_idiv.by-zer?"}, "", 0, {"\n1 clean, 0 wrong"}, "", ""},
        // After the program's name, every word is the program's: options too.
        {qeltrace,
         {"/bin/echo", "-n", "x"},
         "",
         0,
         {"x"},
         "\n",
         "qeltrace: /bin/echo made no call into the runtime libraries; the trace is empty\n"},
        {qeltrace,
         {"/bin/echo", "--version", "-o", "--bogus"},
         "",
         0,
         {"--version -o --bogus\n"},
         "qeltrace ",
         "qeltrace: /bin/echo made no call into the runtime libraries; the trace is empty\n"},
        // The tracer names what it can run.
        {qeltrace, {"--list"}, "", 0, {"\ngreeter\ngreeter.crlf\n", "\nminusone\n"}, "", ""},
        // A flag takes no value in any tool.
        {qeltrace, {"--version=1"}, "", 2, {}, "", hint(qeltrace, "--version takes no value")},
    };
    // Rows do not depend on each other: each has its own process and directory, and the checks are
    // EXPECTs, so one failure does not hide the rows after it.
    for (const Case &each : cases) {
        // Builds a label in the style of a shell command, such as "qelsuite
        // QELSUITE_OPTS='--version'". It is for reading only: quotes inside the options are not
        // escaped.
        std::string words =
            each.options.empty() ? "" : std::string(each.tool.variable) + "='" + each.options + "' ";
        for (const auto &argument : each.arguments) words += argument + " ";
        // Stays in force until the end of the loop body, so it also labels a failure of the check
        // inside run().
        SCOPED_TRACE(std::string(each.tool.name) + " " + words);
        qel::ProcessResult result = run(each);
        // Compared as words, so the message of a failure shows how the tool really ended; its
        // error text is added because it often gives the reason.
        EXPECT_EQ(result.how_it_ended(), "exit status " + std::to_string(each.status)) << result.err;
        // An empty list checks nothing here, which suits the refusals, whose output is tested
        // further down.
        for (const auto &text : each.in_out)
            EXPECT_NE(result.out.find(text), std::string::npos) << result.out;
        // The guard is needed because an empty string is found at position 0 of every text, so the
        // expectation would fail for each row that leaves the field empty.
        if (!each.not_in_out.empty()) {
            EXPECT_EQ(result.out.find(each.not_in_out), std::string::npos) << result.out;
        }
        // Checked whatever the status: the /bin/echo rows end with 0 and still expect a note from
        // the tracer here.
        EXPECT_EQ(result.err, each.err);
        // A refusal speaks on standard error alone, so that a script reading the output does not
        // take part of a message for results. A row with status 2 can therefore expect no text in
        // in_out.
        if (each.status == 2) {
            EXPECT_EQ(result.out, "");
        }
    }
}

// A --runtime value that names no directory in an odd way ends in one line of the tool's
// own words, not in the C++ library's.
TEST(CommandLine, AnOddRuntimeDirectoryIsOneLineInTheToolsWords) {
    // Holds the looping link; it must outlive the launches below, which are given a path inside
    // it.
    qel::TemporaryDirectory dir{"runtime"};
    std::string loop = (dir.path() / "loop").string();
    // A relative target is resolved from the directory of the link, so "loop" leads back to itself
    // and following it fails. The expected message ends in the system's own text for that error.
    std::filesystem::create_symlink("loop", loop);
    // Hides the file's larger Case inside this test, where the status and the empty output are the
    // same for every row.
    struct Case {
        std::string value;
        // Without the tool's name and the newline, which the check adds, so that one row serves
        // all three tools.
        std::string message;
    };
    // A plain missing directory is covered by the table above. These two values fail in other
    // ways: the empty one names nothing, and the link exists but cannot be followed.
    const std::vector<Case> values = {
        {"", "--runtime: an empty name names no directory"},
        {loop, "--runtime: cannot resolve \"" + loop + "\": Too many levels of symbolic links"},
    };
    // Each tool comes with an operand it knows, a program for qelsuite and qeltrace and a group of
    // cases for qelprobe, so the directory is the one thing wrong with the command line.
    const std::vector<std::pair<const Tool *, std::string>> tools = {
        {&qelsuite, "minusone"}, {&qelprobe, "qel_idiv"}, {&qeltrace, "minusone"}};
    for (const auto &[tool, operand] : tools) {
        for (const Case &each : values) {
            SCOPED_TRACE(std::string(tool->name) + " --runtime '" + each.value + "'");
            // The value is a separate word after --runtime, so the empty one arrives as an empty
            // value. Leaving the word out would test another rule, the one answered with
            // "--runtime needs a value".
            qel::ProcessResult result = launch(tool->path, {"--runtime", each.value, operand});
            EXPECT_EQ(result.how_it_ended(), "exit status 2");
            // The complete text, with no pointer to --help: the option itself was used correctly
            // and its directory is at fault.
            EXPECT_EQ(result.err, std::string(tool->name) + ": " + each.message + "\n");
            // The tool must stop before it runs or lists a case, or something would appear here.
            EXPECT_EQ(result.out, "");
        }
    }
}

// Colour only where asked or where a terminal shows it: a pipe gets none unless
// FORCE_COLOR or --color=always asks, NO_COLOR turns it off, and the command line has
// the last word.
TEST(CommandLine, VerdictsAreColouredOnlyWhereAsked) {
    // Terminal escape sequences. The expected texts place the reset directly after the verdict, so
    // the colour does not run on into the blanks or the name that follow.
    const std::string green = "\033[32m", red = "\033[31m", off = "\033[0m";
    // The rows settle which request wins. NO_COLOR beats FORCE_COLOR=1, but an empty NO_COLOR does
    // not count, since FORCE_COLOR=yes still colours beside it. FORCE_COLOR=0 asks for no colour.
    // An option on the command line beats both variables and the tool's own options variable, and
    // --color=always colours even with TERM=dumb.
    const struct {
        const Tool &tool;
        std::vector<std::string> arguments;
        // Maps a name to a value that may be absent; an absent value stands for a variable to be
        // removed and not for an empty one. The difference matters for NO_COLOR, which one row
        // sets to an empty string.
        Environment environment;
        std::string in_out;  // empty: no escape at all
    } cases[] = {
        {qelsuite, {"minusone"}, {}, ""},
        {qelsuite, {"minusone"}, {{"FORCE_COLOR", "1"}}, green + "PASS" + off + " minusone"},
        {qelsuite, {"minusone"}, {{"FORCE_COLOR", "0"}}, ""},
        {qelsuite, {"minusone"}, {{"FORCE_COLOR", "1"}, {"NO_COLOR", "1"}}, ""},
        {qelsuite, {"--color=never", "minusone"}, {{"FORCE_COLOR", "1"}}, ""},
        {qelsuite,
         {"--color", "always", "minusone"},
         {{"NO_COLOR", "1"}},
         green + "PASS" + off + " minusone"},
        {qelsuite, {"--color=always", "minusone"}, {{"TERM", "dumb"}}, green + "PASS" + off},
        {qelprobe,
         {"--color=always", "qel_idiv.by-zero"},
         {},
         "  " + green + "clean" + off + "       qel_idiv.by-zero"},
        {qelprobe, {"qel_idiv.by-zero"}, {{"NO_COLOR", ""}, {"FORCE_COLOR", "yes"}}, green + "clean" + off},
        // The command line has the last word over the variable's options.
        {qelsuite, {"--color=never", "minusone"}, {{"QELSUITE_OPTS", "--color=always"}}, ""},
        {qelprobe,
         {"--color=always", "qel_idiv.by-zero"},
         {{"QELPROBE_OPTS", "--color=never"}},
         green + "clean" + off + "       qel_idiv.by-zero"},
    };
    // Uses auto because the row type above has no name.
    for (const auto &c : cases) {
        std::string words;
        // Needs value_or because the map's values are optional; it affects the label and not the
        // launch.
        for (const auto &[name, value] : c.environment) words += name + "=" + value.value_or("") + " ";
        for (const auto &argument : c.arguments) words += argument + " ";
        SCOPED_TRACE(std::string(c.tool.name) + " " + words);
        // A copy, since the row is const and the loop below has to add to the map.
        Environment environment = c.environment;
        // Adds a variable only where the row has not set it, so the row's own choice stays. A row
        // with just FORCE_COLOR=1 keeps that and has NO_COLOR removed. Without this, a build
        // machine that sets either variable for all its jobs could change the outcome.
        for (const char *variable : {"FORCE_COLOR", "NO_COLOR"})
            environment.try_emplace(variable, std::nullopt);
        // The output is captured and does not go to a terminal, so a tool left to decide for
        // itself must print it plain.
        auto result = launch(c.tool.path, c.arguments, {.environment = environment});
        EXPECT_EQ(result.how_it_ended(), "exit status 0") << result.err;
        // Looks for the escape character itself, which rules out every colour and not just the
        // green of a passing verdict.
        if (c.in_out.empty())
            EXPECT_EQ(result.out.find('\033'), std::string::npos) << result.out;
        else
            EXPECT_NE(result.out.find(c.in_out), std::string::npos) << result.out;
        // Every row runs something that passes, so the colour of a failure has no place in the
        // output, whether colours are on or off.
        EXPECT_EQ(result.out.find(red), std::string::npos) << result.out;
    }
    // A word that is none of the three settings is refused even though the rest of the command
    // line could run.
    auto bad = launch(QEL_RUNNER, {"--color=sometimes", "minusone"});
    EXPECT_EQ(bad.err, hint(qelsuite, "--color: 'sometimes' is not auto, always or never"));
}

// Two reports named to one file stop the tool before any case runs, and write nothing.
TEST(CommandLine, TwoReportsNamedToOneFileAreRefused) {
    // Report paths below are absolute paths into this directory, so the tools' working directory
    // does not matter.
    qel::TemporaryDirectory dir{"reports"};
    // Only a name so far. The file must not exist before a launch, because its absence afterwards
    // shows that nothing was written.
    const std::string file = (dir.path() / "report").string();
    const std::string link = (dir.path() / "link").string();
    // The link points at a file that does not exist yet. To refuse the pair, a tool has to see
    // where the link leads: comparing the two names as text would not show it, nor would a check
    // that needs both files to exist.
    std::filesystem::create_symlink("report", link);
    struct Case {
        const Tool &tool;
        std::vector<std::string> arguments;
        // The part of the message that differs between rows; the common ending is added in the
        // check, and the label uses this shorter form.
        std::string message;
    };
    // Two rows give --json before --junit and still expect the message to say that --json names
    // the file of --junit. The wording therefore does not follow the order of the command line.
    // The second row also writes its value after an equals sign, to show that both spellings are
    // compared.
    const std::vector<Case> cases = {
        {qelsuite,
         {"--junit", file, "--json", file, "minusone"},
         "--json " + file + " names the file of --junit"},
        {qelsuite,
         {"--json=" + link, "--junit", file, "minusone"},
         "--json " + link + " names the file of --junit"},
        {qelprobe,
         {"--junit", file, "--write-baseline", link, "qel_idiv"},
         "--write-baseline " + link + " names the file of --junit"},
        {qelprobe,
         {"--json", link, "--junit", file, "qel_idiv"},
         "--json " + link + " names the file of --junit"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.message);
        // The operands are real ones, so a tool that missed the clash would go on to run something
        // and show it in its output.
        qel::ProcessResult result = launch(each.tool.path, each.arguments);
        EXPECT_EQ(result.how_it_ended(), "exit status 2");
        // Treated as a usage error, with the pointer to --help, and compared as a whole line.
        EXPECT_EQ(result.err, hint(each.tool, each.message + ": each report needs a file of its own"));
        EXPECT_EQ(result.out, "") << "nothing ran";
        // Follows links, so it would also find a file written through the link. It guards the next
        // row as well, which relies on starting without the file.
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

// The options the tools that run cases share are one rule each: every tool refuses the
// same bad value with the same message, whichever tool it is given to.
TEST(CommandLine, TheToolsThatRunCasesRefuseTheSameValuesAlike) {
    // Pairs of a command line and the message it must give, without the tool's name. Both -j and
    // --jobs are reported as "-j", so a message does not depend on the spelling used. "+4" is
    // refused although its value lies in the range: a sign is not part of a number of jobs.
    // --strict stands here because it is an error without a --runtime beside it.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refusals = {
        {{"-j0"}, "-j: '0' is not a number of jobs from 1 to 1024"},
        {{"--jobs", "1025"}, "-j: '1025' is not a number of jobs from 1 to 1024"},
        {{"-j", "+4"}, "-j: '+4' is not a number of jobs from 1 to 1024"},
        {{"--timeout", "0.0009"}, "--timeout: '0.0009' is not a number of seconds from 0.001 to 86400"},
        {{"--timeout=nan"}, "--timeout: 'nan' is not a number of seconds from 0.001 to 86400"},
        {{"--timeout", "86401"}, "--timeout: '86401' is not a number of seconds from 0.001 to 86400"},
        {{"--max-failures", "0"}, "--max-failures: '0' is not a count from 1"},
        {{"--max-failures=-1"}, "--max-failures: '-1' is not a count from 1"},
        {{"--strict"}, "--strict needs --runtime DIR"},
        {{"--runtime", "/nonexistent"}, "--runtime: no directory /nonexistent"},
        {{"--junit-suite"}, "--junit-suite needs a value"},
        {{"--fail-fast=1"}, "--fail-fast takes no value"},
    };
    // Three tools times twelve refusals make 36 launches. The tracer is left out, as it is not one
    // of the tools that run cases.
    for (const Tool *tool : {&qelsuite, &qelprobe, &qelgen}) {
        for (const auto &[arguments, message] : refusals) {
            // Shows the first word alone, which must therefore exist in every row. Both rows that
            // start with a bare "--timeout" get the same label; the expected message tells them
            // apart.
            SCOPED_TRACE(std::string(tool->name) + " " + arguments.front());
            // Goes through run() for its clean options variable and its check for files left
            // behind. That function reads the tool, the arguments and the options; the status and
            // the texts are there to fill the fields and are checked here instead.
            qel::ProcessResult result = run({*tool, arguments, "", 2, {}, "", ""});
            EXPECT_EQ(result.how_it_ended(), "exit status 2");
            // The colon and blank matter. They pick out the complaint about the directory itself,
            // which carries no pointer to --help, and leave messages such as "--strict needs
            // --runtime DIR" to hint().
            std::string expected = message.starts_with("--runtime: ")
                                       ? std::string(tool->name) + ": " + message + "\n"
                                       : hint(*tool, message);
            // One expected text for all three tools, apart from the name, so a tool that words a
            // refusal in its own way fails here.
            EXPECT_EQ(result.err, expected);
            // As with every refusal, standard output stays empty: the bad value must be noticed
            // before a case runs.
            EXPECT_EQ(result.out, "");
        }
    }
}

}  // namespace
