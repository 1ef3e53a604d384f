// How the runs are scheduled: with jobs to spare, a program's three runs are separate
// jobs that go at once; never more runs go at once than -j allows; one at a time, the
// later runs follow the first and are not made when it hung.  Each wrapper below records
// the runs it starts in a folder.
#include <gtest/gtest.h>

#include "process_stat.h"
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

// The run with a result file crashes (the word "crash") or hangs ("hang") once one run
// beside it has started; the runs without one print more than the program and stay a
// while, so that a run not yet started when the first ended would start after it.
const char end_first_once_one_is_beside[] = R"sh(records=$1; how=$2; shift 2
: > "$records/$$"
if [ -n "${QEL_RESULT_FILE+set}" ]; then
  ulimit -c 0
  tries=0
  while [ "$(ls "$records" | wc -l)" -lt 2 ] && [ $tries -lt 500 ]; do sleep 0.01; tries=$((tries + 1)); done
  if [ "$how" = crash ]; then kill -SEGV $$; fi
  exec sleep 30
fi
echo extra
sleep 3
exec "$@"
)sh";

// With jobs to spare the later runs go beside the first; once it crashed or hung, those
// that ran are set aside and those not started are not made, as one at a time.
TEST_F(Schedule, TheRunsBesideAFirstThatCrashedOrHungAreSetAside) {
    const std::string crashed = "killed by signal 11 (Segmentation fault)";
    const std::string hung = "timed out after 1 s";
    const struct {
        const char *how;
        std::string program;
        const char *jobs;
        const char *timeout;
        std::string ended;
        std::size_t started;
    } cases[] = {
        {"crash", "minusone", "2", "10", crashed, 2},
        {"crash", "minusone", "3", "10", crashed, 3},
        // The later runs outlast the limit too: which of them runs beside a first that hangs
        // with two jobs depends on the time, so only three are asked for.
        {"hang", "minusone", "3", "1", hung, 3},
        // A program that fails may end by a signal, but not by the time limit.
        {"hang", "sumassert", "3", "1", hung, 3},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(std::string(each.how) + " " + each.program + " -j " + each.jobs);
        for (const auto &entry : fs::directory_iterator(records_)) fs::remove(entry.path());
        fs::path kept = output_.path() / ("kept-" + std::string(each.how) + each.program + each.jobs);
        auto result = run(
            with(wrapped("end-first.sh", end_first_once_one_is_beside, each.how),
                 {"-j", each.jobs, "--timeout", each.timeout, "--keep-output", kept.string(), each.program}));
        EXPECT_EQ(result.how_it_ended(), "exit status 1") << result.out << result.err;
        expect_contains(result.out,
                        {"FAIL " + each.program + "  " + each.ended, "later runs skipped",
                         "  skipped: the runs without QEL_RESULT_FILE and traced, as the run with "
                         "QEL_RESULT_FILE " +
                             each.ended + "\n"});
        EXPECT_EQ(result.out.find("extra"), std::string::npos) << "a run set aside is not judged\n"
                                                               << result.out;
        EXPECT_EQ(files_in(records_), each.started);
        EXPECT_TRUE(fs::exists(kept / each.program / "with-file.stdout"));
        EXPECT_FALSE(fs::exists(kept / each.program / "without-file.stdout")) << "nor kept";
        EXPECT_FALSE(fs::exists(kept / each.program / "traced.stdout"));
    }
}

// Leaves a process behind in the run without a result file and untraced alone.
const char leave_one_in_the_second_run[] = R"sh(records=$1; shift
if [ -z "${QEL_RESULT_FILE+set}" ] && [ -z "${QEL_TRACE_FILE+set}" ]; then
  sleep 30 </dev/null >/dev/null 2>&1 &
  echo $! > "$records/left"
fi
exec "$@"
)sh";

// A process left by a later run alone is found and ended, one at a time or beside the first.
TEST_F(Schedule, AProcessLeftByALaterRunAloneIsFound) {
    for (const char *jobs : {"1", "3"}) {
        SCOPED_TRACE(jobs);
        auto result = run(with(wrapped("leave.sh", leave_one_in_the_second_run), {"-j", jobs, "minusone"}));
        EXPECT_EQ(result.how_it_ended(), "exit status 1") << result.out << result.err;
        // The report leads with that run, and its command repeats it.
        expect_contains(result.out,
                        {"FAIL minusone  differs in processes left running without QEL_RESULT_FILE\n",
                         "  reproduce: (unset LD_LIBRARY_PATH LD_PRELOAD QEL_RESULT_FILE "
                         "QEL_TRACE_FILE; sh "});
        std::string pid = qel::read_file(records_ / "left");
        pid.pop_back();
        EXPECT_FALSE(is_running(pid)) << "the process left is ended";
        fs::remove(records_ / "left");
    }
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
