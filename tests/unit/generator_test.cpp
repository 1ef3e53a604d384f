// qelgen as a user runs it: its default seeds pass our runtime and the independent one
// in every form it allows, and each faulty variant of the independent runtime fails,
// its report naming the call that went wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "launch.h"
#include "temporary_directory.h"

namespace {

// One call may generate and run a thousand programs, hence a limit of minutes.
qel::ProcessResult run_qelgen(std::vector<std::string> arguments) {
    return launch(QEL_GENERATOR, std::move(arguments), {.timeout = std::chrono::seconds(300)});
}

// The directory of one built variant of the independent runtime, in the form that --runtime takes.
std::string variant(const std::string &name) {
    return std::string(QEL_INDEPENDENT_VARIANTS_DIR) + "/" + name;
}

// Drops the line ends at the end of the text, then takes what follows the last one left: "a\nb\n"
// becomes "a\nb" and gives "b". Where a search finds nothing, npos + 1 wraps to 0, so a single
// line comes back whole and an empty text comes back empty.
std::string last_line(const std::string &text) {
    std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
    return trimmed.substr(trimmed.rfind('\n') + 1);
}

// The empty string stands for our own runtime, which qelgen uses when no --runtime is given. No
// seeds are named either, so the count of 1000 also pins the size of the default range.
TEST(Qelgen, TheDefaultSeedsPassEveryRuntimeThatKeepsTheContract) {
    for (const std::string &runtime :
         {std::string(), std::string(QEL_INDEPENDENT_RUNTIME_DIR), variant("independent-own-forms"),
          variant("independent-own-strings")}) {
        std::vector<std::string> arguments;
        if (!runtime.empty()) arguments = {"--runtime", runtime};
        qel::ProcessResult result = run_qelgen(arguments);
        EXPECT_EQ(result.how_it_ended(), "exit status 0") << runtime << "\n" << result.out << result.err;
        EXPECT_EQ(last_line(result.out), "1000 passed, 0 failed") << runtime;
    }
}

// What the interface leaves open, chosen otherwise than ours, passes with a note.
TEST(Qelgen, AnOpenAnswerChosenOtherwiseIsANoteNeverAFailure) {
    // The variant refuses a last line that has no line end. The run ends with status 3 in the
    // middle of the program, yet its seed counts as passed and only the note tells of it.
    qel::ProcessResult result =
        run_qelgen({"--runtime", variant("independent-readline-needs-line-end"), "-v"});
    EXPECT_EQ(result.how_it_ended(), "exit status 0") << result.out << result.err;
    EXPECT_EQ(last_line(result.out), "1000 passed, 0 failed");
    EXPECT_NE(result.out.find(
                  "  note: ended the run in the readline of a last line without a line end (open): exit "
                  "status 3\n"),
              std::string::npos)
        << result.out;
    qel::ProcessResult forms =
        run_qelgen({"--runtime", variant("independent-own-forms"), "-v", "--seeds", "1-5"});
    // The report shows the line end escaped, so the text looked for holds a backslash and a
    // letter, not the control characters themselves.
    EXPECT_NE(
        forms.out.find("  note: forms of its own (open): printint(-1) writes \"<-1>\", println ends a line "
                       "with \"\\r\\n\"\n"),
        std::string::npos)
        << forms.out;
}

struct FaultCase {
    const char *variant;
    // Matched anywhere in the report's first line, so it can leave out the parts around it, such
    // as the seed number.
    const char *named;  // what the first failing seed's report leads with
};

// A faulty variant fails some seed among the first hundred, and the report names the call.
TEST(Qelgen, EachFaultyVariantFailsNamingTheCall) {
    // Several entries quote values from the first failing seed's program, so a change in what the
    // generator makes of a seed changes them too. The remainders can be checked by hand:
    // 1205942499 is smaller than 2091705028 and so is its own remainder, which the variant
    // negates; 2 by -6 leaves 2 when the sign follows the dividend, and 2 - 6 = -4 when it follows
    // the divisor.
    const FaultCase cases[] = {
        {"independent-readline-one-buffer", ", expected print(\""},
        {"independent-join-one-buffer", ", expected string_join(\""},
        {"independent-alloc-misaligned",
         "qel_alloc(8) returned an address 4 bytes past a multiple of 8, not aligned"},
        {"independent-element-unscaled", ", not aligned to 4 bytes for its element"},
        {"independent-printint-unbuffered", "no single form of printint and println explains byte "},
        {"independent-remainder-wrong-inside",
         "qel_imod(1205942499, 2091705028) returned -1205942499, expected "},
        {"independent-char-chr-caret-codes", "char_chr(10) returned 'J', expected '\\n'"},
        {"independent-error-returns", "qel_error(\"generated error 31\") returned; it must end the run"},
        {"independent-remainder-divisor-sign", "qel_imod(2, -6) returned -4, expected 2"},
    };
    for (const FaultCase &fault : cases) {
        qel::ProcessResult result =
            run_qelgen({"--runtime", variant(fault.variant), "--seeds", "1-100", "--no-reduce", "-x"});
        EXPECT_EQ(result.how_it_ended(), "exit status 1") << fault.variant << "\n"
                                                          << result.out << result.err;
        std::size_t first = result.out.find("\nFAIL seed-");
        // Without a failing seed the position would be npos, and npos + 1 wraps to 0: the lead
        // would then be the report's first line, whatever that says.
        ASSERT_NE(first, std::string::npos) << fault.variant << "\n" << result.out;
        // Skips the line end that the search matched and stops before the next one. With the match
        // at 10 and the next line end at 50, this takes the 39 characters from 11 to 49.
        std::string lead = result.out.substr(first + 1, result.out.find('\n', first + 1) - first - 1);
        EXPECT_NE(lead.find(fault.named), std::string::npos) << fault.variant << ": " << lead;
    }
}

TEST(Qelgen, AFailingSeedIsReducedToAProgramThatStillFailsAndSaysHowToRepeatIt) {
    qel::ProcessResult result =
        run_qelgen({"--runtime", variant("independent-remainder-wrong-inside"), "--seed", "5"});
    EXPECT_EQ(result.how_it_ended(), "exit status 1") << result.out << result.err;
    std::size_t reduced = result.out.find("  reduced program (its standard input in its second line):\n");
    ASSERT_NE(reduced, std::string::npos) << result.out;
    // The finding printed earlier in the report may name qel_imod as well, so the checks look only
    // at the text from the reduced program on.
    std::string program = result.out.substr(reduced);
    EXPECT_NE(program.find("qel_imod("), std::string::npos) << program;
    EXPECT_EQ(program.find("string_join("), std::string::npos) << "what does not fail is dropped\n"
                                                               << program;
    // The line has to repeat the runtime as well as the seed, since the seed passes on a runtime
    // without the fault.
    EXPECT_NE(result.out.find("  reproduce: qelgen --runtime " +
                              variant("independent-remainder-wrong-inside") + " --seed 5\n"),
              std::string::npos)
        << result.out;
}

TEST(Qelgen, TheSameSeedMakesTheSameProgramAndOtherSeedsOthers) {
    // Each call is a process of its own, so equal output shows that the program depends on the
    // seed and not on anything that differs from run to run.
    qel::ProcessResult first = run_qelgen({"--seed", "17", "--emit-c"});
    qel::ProcessResult again = run_qelgen({"--seed", "17", "--emit-c"});
    qel::ProcessResult other = run_qelgen({"--seed", "18", "--emit-c"});
    EXPECT_EQ(first.how_it_ended(), "exit status 0") << first.err;
    EXPECT_EQ(first.out, again.out);
    EXPECT_NE(first.out, other.out);
    EXPECT_NE(first.out.find("extern \"C\" int32_t _qel_main(void) {"), std::string::npos) << first.out;
    // The blank after the name keeps a longer one, such as _qelt__tmp_10, from matching.
    EXPECT_NE(first.out.find("_qelt__tmp_1 "), std::string::npos) << first.out;
    qel::ProcessResult listed = run_qelgen({"--list", "--seeds", "3-5"});
    EXPECT_EQ(listed.out, "seed-3\nseed-4\nseed-5\n");
    // A range of one seed, and the longest range's edge: ten million seeds, not one more.
    EXPECT_EQ(run_qelgen({"--list", "--seeds", "5-5"}).out, "seed-5\n");
    // The first range holds 10000001 seeds, one above the limit, and the second ends before it
    // starts. Both are refused with a message that quotes the range.
    for (const char *range : {"1-10000001", "6-5"}) {
        qel::ProcessResult refused = run_qelgen({"--list", "--seeds", range});
        EXPECT_EQ(refused.how_it_ended(), "exit status 2") << range;
        EXPECT_NE(refused.err.find(std::string("--seeds: the range ") + range), std::string::npos)
            << refused.err;
    }
    // The ? stands for exactly one character, so the pattern takes seed-10 to seed-19, ten of the
    // thirty seeds, and leaves out seed-1.
    qel::ProcessResult chosen = run_qelgen({"--seeds", "1-30", "seed-1?", "-v", "--no-reduce"});
    EXPECT_EQ(last_line(chosen.out), "10 passed, 0 failed") << chosen.out;
    EXPECT_NE(chosen.out.find("PASS seed-19\n"), std::string::npos) << chosen.out;
}

TEST(Qelgen, ABaselineOfTheFailingSeedsPassesAndFailsOnlyOnChange) {
    qel::TemporaryDirectory directory("qelgen-baseline");
    std::string baseline = (directory.path() / "seeds.baseline").string();
    std::string faulty = variant("independent-error-returns");
    // Writing the baseline does not excuse the failures: this run still ends with status 1.
    qel::ProcessResult written =
        run_qelgen({"--runtime", faulty, "--seeds", "1-60", "--no-reduce", "--write-baseline", baseline});
    EXPECT_EQ(written.how_it_ended(), "exit status 1") << written.out << written.err;
    // The line ends on both sides make this a whole line, so an entry such as seed-310 would not
    // do.
    EXPECT_NE(qel::read_file(baseline).find("\nseed-31\n"), std::string::npos) << qel::read_file(baseline);
    qel::ProcessResult known =
        run_qelgen({"--runtime", faulty, "--seeds", "1-60", "--no-reduce", "--baseline", baseline});
    EXPECT_EQ(known.how_it_ended(), "exit status 0") << known.out << known.err;
    EXPECT_NE(known.out.find("XFAIL seed-31"), std::string::npos) << known.out;
    // The same baseline against a runtime without the fault: a seed listed as failing now passes,
    // and that counts as a change and fails the run until the baseline is brought up to date.
    qel::ProcessResult fixed =
        run_qelgen({"--runtime", QEL_INDEPENDENT_RUNTIME_DIR, "--seeds", "1-60", "--baseline", baseline});
    EXPECT_EQ(fixed.how_it_ended(), "exit status 1") << fixed.out << fixed.err;
    EXPECT_NE(fixed.out.find("XPASS seed-31"), std::string::npos) << fixed.out;
}

TEST(Qelgen, OurRuntimesRunsKeptInACacheGiveTheSameReportAndADamagedEntryIsRunAgain) {
    qel::TemporaryDirectory cache("qelgen-cache");
    // A faulty variant is used so that the report compared below has failures in it, not just a
    // count of passes.
    std::vector<std::string> arguments = {"--runtime", variant("independent-join-one-buffer"),
                                          "--seeds",   "1-40",
                                          "--cache",   cache.path().string()};
    qel::ProcessResult first = run_qelgen(arguments);
    EXPECT_EQ(first.how_it_ended(), "exit status 1") << first.out << first.err;
    std::size_t entries = 0;
    for (const auto &entry : std::filesystem::directory_iterator(cache.path())) {
        ++entries;
        // Every second entry is overwritten, so the next run meets damaged and intact entries
        // together. The directory is listed in no fixed order, so the test has to hold whichever
        // half is hit.
        if (entries % 2 == 0) qel::write_file(entry.path(), "damaged");
    }
    EXPECT_GE(entries, 40u) << "an entry per seed at least";
    qel::ProcessResult again = run_qelgen(arguments);
    // An equal report shows that a damaged entry is neither taken for a result nor reported as an
    // error.
    EXPECT_EQ(again.out, first.out);
    EXPECT_EQ(again.how_it_ended(), first.how_it_ended());
}

struct UsageCase {
    std::vector<std::string> arguments;
    // The whole of stderr, compared for equality, so a second line would fail the case.
    const char *message;
};

TEST(Qelgen, ACommandLineItCannotFollowIsOneLineAndStatus2) {
    // The last case can be followed as a command line and fails only when the directory is made,
    // so its message has no hint at --help. /dev/null is not a directory, so making one below it
    // fails for every user, root included.
    const UsageCase cases[] = {
        {{"--seeds", "9-3"}, "qelgen: --seeds: the range 9-3 is empty; try 'qelgen --help'\n"},
        {{"--seeds", "x"}, "qelgen: --seeds takes a range A-B: 'x'; try 'qelgen --help'\n"},
        {{"--emit-c"}, "qelgen: --emit-c prints one program: give it --seed N; try 'qelgen --help'\n"},
        {{"--seed", "-1"}, "qelgen: --seed takes a seed, a whole number from 0: '-1'; try 'qelgen --help'\n"},
        {{"--cache", "/dev/null/cache", "--seeds", "1-2"},
         "qelgen: --cache: cannot make the directory /dev/null/cache: Not a directory\n"},
    };
    for (const UsageCase &usage : cases) {
        qel::ProcessResult result = run_qelgen(usage.arguments);
        EXPECT_EQ(result.how_it_ended(), "exit status 2") << usage.message;
        EXPECT_EQ(result.err, usage.message);
    }
}

// qelgen takes no more seeds at once than its descriptors allow, whatever -j asks,
// rather than failing for want of them.
TEST(Qelgen, FewDescriptorsLimitTheJobs) {
    // qelgen is pointed here through TMPDIR, so whatever it leaves behind can be seen at the end.
    qel::TemporaryDirectory scratch{"scratch"};
    qel::ProcessResult result =
        launch("/bin/sh",
               {"-c", "ulimit -n 40 && TMPDIR=" + scratch.path().string() + " exec \"$0\" \"$@\"",
                QEL_GENERATOR, "-j", "1024", "--seeds", "1-60", "--no-reduce"},
               {.timeout = std::chrono::seconds(300)});
    EXPECT_EQ(result.how_it_ended(), "exit status 0") << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path())) << "a temporary directory was left";
}

}  // namespace
