// How a program's runs went, built by hand from facts and read as the reports word it:
// what the run with a result file left (its line and its details' heading), and the
// runs not made after it.
#include "runs_text.h"

#include <gtest/gtest.h>

#include <chrono>

#include "runs.h"

namespace {

using qel::RunEnd;
using qel::RunName;
using qel::SeenRun;
using qel::SkippedRuns;

TEST(RunsText, WordsWhatTheRunWithAResultFileLeft) {
    // The length is given because the record starts with a zero byte, at which a string made from
    // the bare literal would end.
    const std::string minusone_record("\0\xff\xff\xff\xff", 5);
    const std::string kept(qel::seen_stdout_kept, 'x');
    // The last two values of a SeenRun are the kept start of stdout and its full size. The dots
    // depend on comparing them: 65537 bytes is more than was kept and gets them, while a full size
    // equal to kept.size() gets none. No run at all gives empty text.
    const struct {
        const char *what_it_shows;
        std::optional<SeenRun> seen;
        std::string text;
    } cases[] = {
        {"a record and the whole stdout", SeenRun{RunEnd::exited_with(0), minusone_record, "-1\n", 3},
         "exit status 0, record 00 ff ff ff ff (5 bytes), stdout \"-1\\n\""},
        {"the stale bytes left in the file are told apart from a record",
         SeenRun{RunEnd::timed_out_after(std::chrono::seconds(10)), qel::stale_record, "", 0},
         "timed out after 10 s, record stale (not emptied), stdout \"\""},
        {"no file", SeenRun{RunEnd::killed_by(11), std::nullopt, "a\tb", 3},
         "killed by signal 11 (Segmentation fault), record no file, stdout \"a\\tb\""},
        {"an empty file, and a stdout longer than its start",
         SeenRun{RunEnd::stdout_over(64 * 1024), "", kept, 65537},
         "stdout exceeds 64 KiB, record empty, stdout \"" + kept + "\"..."},
        {"a stdout just as long as its start is whole",
         SeenRun{RunEnd::exited_with(70), "", kept, kept.size()},
         "exit status 70, record empty, stdout \"" + kept + "\""},
        {"the program not run", std::nullopt, ""},
    };
    for (const auto &c : cases) EXPECT_EQ(qel::seen_text(c.seen), c.text) << c.what_it_shows;
}

TEST(RunsText, WordsTheRunsNotMadeAndWhy) {
    // The list holds the runs left out, and the RunEnd tells how the run before them ended. One
    // name gives "the run", two give "the runs" joined by "and". Nothing skipped gives empty text,
    // so a report has nothing to add.
    const struct {
        const char *what_it_shows;
        std::optional<SkippedRuns> skipped;
        std::string text;
    } cases[] = {
        {"one run", SkippedRuns{{RunName::without_file}, RunEnd::timed_out_after(std::chrono::seconds(10))},
         "the run without QEL_RESULT_FILE, as the run with QEL_RESULT_FILE timed out after 10 s"},
        {"both later runs", SkippedRuns{{RunName::without_file, RunName::traced}, RunEnd::killed_by(11)},
         "the runs without QEL_RESULT_FILE and traced, as the run with QEL_RESULT_FILE killed by signal 11 "
         "(Segmentation fault)"},
        {"every run made", std::nullopt, ""},
    };
    for (const auto &c : cases) EXPECT_EQ(qel::skipped_text(c.skipped), c.text) << c.what_it_shows;
}

}  // namespace
