// How the runs are scheduled: with jobs to spare, a program's three runs are separate
// jobs that go at once; never more runs go at once than -j allows; one at a time, the
// later runs follow the first and are not made when it hung.  Each wrapper below records
// the runs it starts in a folder.
#include <gtest/gtest.h>

#include "runner_fixture.h"

namespace fs = std::filesystem;

namespace {

std::size_t files_in(const fs::path &directory) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(directory), fs::directory_iterator()));
}

class Schedule : public Runner {
  protected:
    // --wrap for a script that gets the record folder, the words given, then the program's
    // command.
    std::vector<std::string> wrapped(const char *name, const std::string &script,
                                     const std::string &words = "") {
        fs::path file = output_.path() / name;
        qel::write_file(file, script);
        return {"--wrap",
                "sh " + file.string() + " " + records_.string() + (words.empty() ? "" : " " + words)};
    }
    std::vector<std::string> with(std::vector<std::string> arguments, std::vector<std::string> more) {
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    }

    qel::TemporaryDirectory records_directory_{"records"};
    const fs::path &records_ = records_directory_.path();
};

// Each run waits until three runs have started (or gives up after about 5 s).
const char barrier[] = R"sh(records=$1; shift
: > "$records/$$"
tries=0
while [ "$(ls "$records" | wc -l)" -lt 3 ] && [ $tries -lt 500 ]; do sleep 0.01; tries=$((tries + 1)); done
exec "$@"
)sh";

TEST_F(Schedule, AProgramsThreeRunsGoAtOnceGivenThreeJobs) {
    auto result = run(with(wrapped("barrier.sh", barrier), {"-j", "3", "--timeout", "4", "minusone"}));
    EXPECT_EQ(result.how_it_ended(), "exit status 0") << result.out << result.err;
    expect_contains(result.out, {"PASS minusone", "1 passed, 0 failed"});
    EXPECT_EQ(files_in(records_), 3u);
}

TEST_F(Schedule, OneAtATimeTheLaterRunsAreNotMadeAfterTheFirstHung) {
    auto result = run(with(wrapped("barrier.sh", barrier), {"-j", "1", "--timeout", "0.5", "minusone"}));
    EXPECT_EQ(result.how_it_ended(), "exit status 1") << result.out << result.err;
    expect_contains(result.out,
                    {"FAIL minusone  timed out after 0.5 s", "later runs skipped",
                     "--- minusone (timed out after 0.5 s, record stale (not emptied), stdout \"\")\n",
                     "  skipped: the runs without QEL_RESULT_FILE and traced, as the run with "
                     "QEL_RESULT_FILE timed out after 0.5 s\n"});
    EXPECT_EQ(files_in(records_), 1u) << "only the run with a result file started";
}

// Fails a run that finds more runs going than the limit it is given; each stays a while,
// so that runs that would overlap do.  The shell stays the program's parent, so the traced
// run is left out: the tracer would be preloaded into the shell too.
const char at_most[] = R"sh(records=$1; limit=$2; shift 2
: > "$records/$$"
if [ "$(ls "$records" | wc -l)" -gt "$limit" ]; then echo "more than $limit runs at once" >&2; exit 99; fi
"$@"
status=$?
sleep 0.05
rm -f "$records/$$"
exit $status
)sh";

TEST_F(Schedule, NeverMoreRunsGoAtOnceThanJobs) {
    for (const char *jobs : {"1", "2"}) {
        auto result = run(with(wrapped("at_most.sh", at_most, jobs), {"-j", jobs, "--no-trace"}));
        EXPECT_EQ(result.how_it_ended(), "exit status 0") << jobs << "\n" << result.out << result.err;
        expect_contains(result.out, {"PASS minusone", "PASS sumassert", "2 passed, 0 failed"});
    }
}

}  // namespace
