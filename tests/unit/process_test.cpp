// The process runner: bounded capture, time limits, the child's process group ended
// after every run, and a tool interrupted in the middle of its runs.
#include "process.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "proc_entries.h"
#include "process_group.h"
#include "process_stat.h"
#include "strays.h"
#include "temporary_directory.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// `sh -c SCRIPT sh ARGUMENT...`: the arguments are $1 and on.
qel::ProcessSpec shell(const std::string &script, const std::vector<std::string> &arguments = {}) {
    qel::ProcessSpec launch;
    launch.program = "/bin/sh";
    launch.arguments = {"-c", script, "sh"};
    launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
    return launch;
}

// The pids a child wrote to `file` (written elsewhere and renamed, so whole), once it exists.
std::vector<pid_t> pids_in(const fs::path &file, std::chrono::seconds patience = 10s) {
    auto deadline = std::chrono::steady_clock::now() + patience;
    while (!fs::exists(file) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    std::istringstream words(fs::exists(file) ? qel::read_file(file) : "");
    std::vector<pid_t> pids;
    for (pid_t pid; words >> pid;) pids.push_back(pid);
    return pids;
}

// Starts a sleep in the background and writes "SHELL_PID SLEEP_PID" to `file`.
std::string leave_a_sleeper(const std::string &file = "\"$1\"", const char *seconds = "30") {
    return std::string("sleep ") + seconds + " & echo $$ $! > " + file + ".new && mv " + file + ".new " +
           file + "; ";
}

constexpr std::size_t mib = 1024 * 1024;

struct CaptureCase {
    const char *name;
    const char *script;
    std::size_t limit;
    std::size_t out_size;
    std::size_t err_size;
    bool out_exceeded;
    bool err_exceeded;
    const char *ended;
};

TEST(Process, CaptureKeepsAtMostTheLimitAndStopsAProgramThatWritesMore) {
    const CaptureCase cases[] = {
        {"exactly the limit", "printf 0123456789", 10, 10, 0, false, false, "exit status 0"},
        {"one byte over, then a long sleep", "printf 0123456789x; exec sleep 30", 10, 10, 0, true, false,
         "stdout exceeds 10 bytes"},
        {"stdout without end", "exec yes", mib, mib, 0, true, false, "stdout exceeds 1 MiB"},
        {"stderr without end", "exec yes >&2", mib, 0, mib, false, true, "stderr exceeds 1 MiB"},
        {"both, within the limit", "printf out; printf err >&2", 3, 3, 3, false, false, "exit status 0"},
        {"stderr exactly the limit", "printf 0123456789 >&2", 10, 0, 10, false, false, "exit status 0"},
        {"stderr one byte over, then a long sleep", "printf 0123456789x >&2; exec sleep 30", 10, 0, 10, false,
         true, "stderr exceeds 10 bytes"},
        {"a limit of one byte, met", "printf x", 1, 1, 0, false, false, "exit status 0"},
        {"a limit of one byte, passed", "printf xy; exec sleep 30", 1, 1, 0, true, false,
         "stdout exceeds 1 byte"},
    };
    for (const auto &c : cases) {
        qel::ProcessSpec launch = shell(c.script);
        launch.capture_limit = c.limit;
        launch.timeout = 30s;
        qel::ProcessResult run = qel::run_process(launch);
        EXPECT_EQ(run.how_it_ended(), c.ended) << c.name;
        EXPECT_EQ(run.out.size(), c.out_size) << c.name;
        EXPECT_EQ(run.err.size(), c.err_size) << c.name;
        EXPECT_EQ(run.ending.how == qel::RunEnd::How::stdout_exceeded, c.out_exceeded) << c.name;
        EXPECT_EQ(run.ending.how == qel::RunEnd::How::stderr_exceeded, c.err_exceeded) << c.name;
    }
}

TEST(Process, CaptureKeepsTheFirstBytes) {
    qel::ProcessSpec launch =
        shell("printf 'first line\\nsecond line\\n'; printf 'warning\\n' >&2; exec yes");
    launch.capture_limit = 64 * 1024;
    qel::ProcessResult run = qel::run_process(launch);
    EXPECT_EQ(run.ending, qel::RunEnd::stdout_over(64 * 1024));
    EXPECT_EQ(run.out.substr(0, 25), "first line\nsecond line\ny\n");
    EXPECT_EQ(run.err, "warning\n");
}

// What a caller does not read is counted against the limit but not held, and room for
// the size foreseen changes nothing of what is held.
TEST(Process, CaptureHoldsTheBytesKeptAndCountsTheRest) {
    const struct {
        const char *what;
        std::size_t kept, expected, limit;
        std::string out;
        bool exceeded;
    } cases[] = {
        {"none held", 0, 0, 1024, "", false},
        {"the start held", 5, 0, 1024, "first", false},
        {"all held, room foreseen", 1024, 100, 1024, "first line\nsecond line\n", false},
        {"held, then the limit passed", 5, 0, 12, "first", true},
    };
    for (const auto &c : cases) {
        qel::ProcessSpec launch = shell("printf 'first line\\nsecond line\\n'");
        launch.capture_limit = c.limit;
        launch.stdout_kept = c.kept;
        launch.stdout_expected = c.expected;
        qel::ProcessResult run = qel::run_process(launch);
        EXPECT_EQ(run.out, c.out) << c.what;
        EXPECT_EQ(run.ending.how == qel::RunEnd::How::stdout_exceeded, c.exceeded) << c.what;
    }
}

// A stdout that repeats the reference is not held twice; any other is held whole.
TEST(Process, AStdoutThatRepeatsTheReferenceIsSaidSoNotHeld) {
    const struct {
        std::string reference;
        bool same;
    } cases[] = {{"first line\nsecond line\n", true},
                 {"first line\n", false},
                 {"first line\nsecond", false},
                 {"first line\nsecond line\nmore", false}};
    for (const auto &c : cases) {
        qel::ProcessSpec launch = shell("printf 'first line\\nsecond line\\n'");
        launch.stdout_reference = &c.reference;
        qel::ProcessResult run = qel::run_process(launch);
        EXPECT_EQ(run.out_same_as_reference, c.same) << c.reference;
        EXPECT_EQ(run.out, c.same ? "" : "first line\nsecond line\n") << c.reference;
    }
}

TEST(Process, ATimeoutKillsTheWholeGroupAndSaysTheLimit) {
    qel::TemporaryDirectory scratch("process-test");
    struct Case {
        std::chrono::nanoseconds limit;
        const char *ended;
        int repeats;  // the shortest limit races the child's own setpgid: try it often
    };
    const Case cases[] = {{400us, "timed out after 0.4 ms", 50}, {50ms, "timed out after 50 ms", 3}};
    for (const auto &c : cases) {
        for (int i = 0; i < c.repeats; ++i) {
            fs::path pids = scratch.path() / ("pids." + std::to_string(i));
            qel::ProcessSpec launch = shell(leave_a_sleeper() + "wait", {pids.string()});
            launch.timeout = c.limit;
            qel::ProcessResult run = qel::run_process(launch);
            ASSERT_EQ(run.how_it_ended(), c.ended) << i;
            EXPECT_EQ(run.ending, qel::RunEnd::timed_out_after(c.limit));
            EXPECT_FALSE(run.left_processes);
            for (pid_t pid : pids_in(pids, 0s)) EXPECT_FALSE(is_running(pid)) << c.ended << ", pid " << pid;
        }
    }
}

TEST(Process, AChildThatEndsInTimeHasNotTimedOut) {
    qel::ProcessSpec launch = shell("exit 3");
    launch.timeout = 5s;
    qel::ProcessResult run = qel::run_process(launch);
    EXPECT_EQ(run.how_it_ended(), "exit status 3");
    EXPECT_EQ(run.ending, qel::RunEnd::exited_with(3));
}

TEST(Process, WhatAProgramLeftRunningIsEndedAndReported) {
    qel::TemporaryDirectory scratch("process-test");
    struct Case {
        const char *name;
        std::string script;
        bool left;
    };
    const Case cases[] = {
        {"a sleeper holding the pipes", leave_a_sleeper() + "exit 0", true},
        {"a sleeper with its output elsewhere", "exec >/dev/null 2>&1; " + leave_a_sleeper() + "exit 0",
         true},
        {"a child waited for", "sleep 0; echo $$ > \"$1\"; exit 0", false},
    };
    for (const auto &c : cases) {
        fs::path pids = scratch.path() / "pids";
        fs::remove(pids);
        qel::ProcessSpec launch = shell(c.script, {pids.string()});
        qel::ProcessResult run = qel::run_process(launch);
        EXPECT_EQ(run.how_it_ended(), "exit status 0") << c.name;
        EXPECT_EQ(run.left_processes, c.left) << c.name;
        std::vector<pid_t> written = pids_in(pids, 0s);
        ASSERT_FALSE(written.empty()) << c.name;
        for (pid_t pid : written) EXPECT_FALSE(is_running(pid)) << c.name << ", pid " << pid;
    }
}

// A tool that is the reaper of what it starts ends what left the run's group too, and
// names it against its own run even when several runs end at once.
TEST(Process, WhatLeftTheGroupIsEndedAndNamedAgainstItsOwnRun) {
    ASSERT_TRUE(qel::become_subreaper());
    qel::TemporaryDirectory scratch("process-test");
    constexpr int count = 8;
    std::vector<qel::ProcessResult> results(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&, i] {
            fs::path pids = scratch.path() / ("pids." + std::to_string(i));
            // Every other run leaves a process in a session of its own, the rest a child waited for.
            // The process writes its number once it is in its new session, and the run waits for
            // that, so that it has surely left the group when the run ends.
            std::string leave = i % 2 ? "setsid sh -c 'echo $$ > \"$1\".new && mv \"$1\".new \"$1\"; exec "
                                        "sleep 30' sh \"$1\" & "
                                        "while [ ! -e \"$1\" ]; do sleep 0.01; done; "
                                      : "sleep 0 & wait; echo $! > \"$1\".new && mv \"$1\".new \"$1\"; ";
            results[i] = qel::run_process(shell(leave + "exit 0", {pids.string()}));
        });
    }
    for (auto &thread : threads) thread.join();
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(results[i].how_it_ended(), "exit status 0") << i;
        EXPECT_EQ(results[i].left_processes, i % 2 == 1) << i;
        for (pid_t pid : pids_in(scratch.path() / ("pids." + std::to_string(i)), 0s))
            EXPECT_FALSE(is_running(pid)) << i << ", pid " << pid;
    }
    EXPECT_EQ(qel::end_strays(), 0u) << "nothing was left for the tool's own end";
}

// A run's leader, made here as run_process makes one: the reaper of its own orphans,
// leading a group of its own.  It starts a process that leaves the run, in a session of
// its own or not, with an empty environment, and ends when told.
class LeaderForTest {
  public:
    explicit LeaderForTest(bool leave_a_stray, bool new_session = false) {
        int ready[2], told[2];
        EXPECT_EQ(pipe(ready), 0);
        EXPECT_EQ(pipe(told), 0);
        pid_ = fork();
        if (pid_ == 0) lead(leave_a_stray, new_session, ready[1], told[0]);
        close(ready[1]);
        close(told[0]);
        tell_ = told[1];
        if (read(ready[0], &stray_, sizeof stray_) != sizeof stray_) stray_ = 0;
        close(ready[0]);
    }
    ~LeaderForTest() { close(tell_); }
    pid_t pid() const { return pid_; }
    pid_t stray() const { return stray_; }
    // A byte, not the end of the pipe: a leader forked later holds the pipe open too.
    void end() { (void)!write(tell_, "x", 1); }

  private:
    [[noreturn]] static void lead(bool leave_a_stray, bool new_session, int ready, int told) {
        setpgid(0, 0);
        prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
        pid_t stray = 0;
        if (leave_a_stray && (stray = fork()) == 0) {
            if (new_session) setsid();
            char *const argv[] = {const_cast<char *>("sleep"), const_cast<char *>("30"), nullptr};
            char *const no_environment[] = {nullptr};
            execve("/bin/sleep", argv, no_environment);
            _exit(127);
        }
        (void)!write(ready, &stray, sizeof stray);
        char byte;
        (void)!read(told, &byte, 1);
        _exit(0);
    }

    pid_t pid_ = 0;
    pid_t stray_ = 0;
    int tell_ = -1;
};

// A stray that has come to the test, as the program it execs.
bool is_childs_sleep(pid_t pid) {
    auto state = process_stat(std::to_string(pid));
    return state && state->parent == getpid() &&
           qel::proc_file("/proc/" + std::to_string(pid) + "/comm") == "sleep\n";
}

// A stray that dropped the run's number from its environment is told to its run by what
// it is; one that cannot be told is counted for no run: never for an innocent one that
// happens to end first.
TEST(Process, AStrayWithoutItsRunsNumberIsNeverCountedForAnotherRun) {
    ASSERT_TRUE(qel::become_subreaper());
    struct Case {
        const char *name;
        bool new_session;
        bool other_ends_first;  // before the stray's own run has swept
        bool own_left, other_left;
    };
    const Case cases[] = {
        {"in the run's group, the other run ending first", false, true, true, false},
        {"in a session of its own, the other run ending first", true, true, false, false},
        {"in a session of its own, its run ending first", true, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        unsigned long own_run = qel::next_run_number(), other_run = qel::next_run_number();
        LeaderForTest own_leader(true, c.new_session), other_leader(false);
        ASSERT_GT(own_leader.stray(), 0);
        qel::ProcessGroup own(own_leader.pid(), own_run), other(other_leader.pid(), other_run);
        own_leader.end();
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!is_childs_sleep(own_leader.stray()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(is_childs_sleep(own_leader.stray())) << "the stray came to the tool";
        if (!c.other_ends_first) own.end(true);
        other_leader.end();
        while (!other.leader_has_ended()) std::this_thread::sleep_for(1ms);
        other.end(true);
        if (c.other_ends_first) own.end(true);
        EXPECT_EQ(own.left_processes(), c.own_left);
        EXPECT_EQ(other.left_processes(), c.other_left);
        EXPECT_FALSE(is_running(own_leader.stray()));
    }
}

TEST(Process, RunsInParallelThreadsKeepTheirOwnOutcomes) {
    constexpr int count = 8;
    std::vector<qel::ProcessResult> results(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        threads.emplace_back([&results, i] {
            // Every other run prints without end and is stopped; the rest exit with their number.
            qel::ProcessSpec launch =
                shell(i % 2 ? "exec yes" : "printf %s \"$1\"; exit \"$1\"", {std::to_string(i)});
            launch.capture_limit = 256 * 1024;
            results[i] = qel::run_process(launch);
        });
    }
    for (auto &thread : threads) thread.join();
    for (int i = 0; i < count; ++i) {
        if (i % 2) {
            EXPECT_EQ(results[i].how_it_ended(), "stdout exceeds 256 KiB") << i;
        } else {
            EXPECT_EQ(results[i].how_it_ended(), "exit status " + std::to_string(i));
            EXPECT_EQ(results[i].out, std::to_string(i));
        }
    }
}

// Whatever the tool ignores or blocks (a shell starts a background job with SIGINT
// ignored), the program starts with every signal at its default action.
TEST(Process, TheProgramStartsWithDefaultSignals) {
    struct Case {
        int signal;
        bool ignored;  // else blocked
        const char *ended;
    };
    const Case cases[] = {{SIGINT, true, "killed by signal 2 (Interrupt)"},
                          {SIGTERM, false, "killed by signal 15 (Terminated)"}};
    for (const auto &c : cases) {
        struct sigaction ignore {
        }, before{};
        ignore.sa_handler = SIG_IGN;
        sigset_t blocked, mask_before;
        sigemptyset(&blocked);
        sigaddset(&blocked, c.signal);
        if (c.ignored) {
            sigaction(c.signal, &ignore, &before);
        } else {
            pthread_sigmask(SIG_BLOCK, &blocked, &mask_before);
        }
        qel::ProcessResult run = qel::run_process(shell("kill -" + std::to_string(c.signal) + " $$; exit 0"));
        if (c.ignored) {
            sigaction(c.signal, &before, nullptr);
        } else {
            pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
        }
        EXPECT_EQ(run.how_it_ended(), c.ended);
    }
}

TEST(Process, RefusesWhatItCannotRun) {
    qel::ProcessSpec missing;
    missing.program = "/nonexistent/program";
    EXPECT_THROW(qel::run_process(missing), std::runtime_error);
    qel::ProcessSpec no_time = shell("exit 0");
    no_time.timeout = 0ns;
    EXPECT_THROW(qel::run_process(no_time), std::invalid_argument);
    // Standard input that would block the open or give without end.
    qel::TemporaryDirectory scratch("process-test");
    fs::path fifo = scratch.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &input : {fifo.string(), std::string("/dev/zero")}) {
        qel::ProcessSpec endless = shell("cat >/dev/null");
        endless.stdin_path = input;
        EXPECT_THROW(qel::run_process(endless), std::runtime_error) << input;
    }
}

TEST(Process, LimitsReadAsAPersonWritesThem) {
    const std::pair<std::chrono::nanoseconds, const char *> durations[] = {
        {10s, "10 s"},      {500ms, "0.5 s"}, {100ms, "0.1 s"},  {99ms, "99 ms"},
        {1250ms, "1.25 s"}, {2ms, "2 ms"},    {400us, "0.4 ms"}, {1ms, "1 ms"},
    };
    for (const auto &[duration, text] : durations) EXPECT_EQ(qel::readable_duration(duration), text);
    const std::pair<std::size_t, const char *> sizes[] = {
        {16 * mib, "16 MiB"},  {mib, "1 MiB"},  {mib + 1024, "1025 KiB"}, {mib + 1, "1048577 bytes"},
        {64 * 1024, "64 KiB"}, {1024, "1 KiB"}, {1023, "1023 bytes"},     {1000, "1000 bytes"},
        {2, "2 bytes"},        {1, "1 byte"},   {0, "0 bytes"},
    };
    for (const auto &[size, text] : sizes) EXPECT_EQ(qel::readable_size(size), text);
}

// The driver (a tool in miniature) running RUNS copies of `sh -c SCRIPT sh PIDS`, with
// $QEL_RUN_INDEX set to each copy's number.
qel::ProcessSpec driver_launch(const char *mode, int runs, const fs::path &info, const std::string &script,
                               const fs::path &pids) {
    qel::ProcessSpec launch;
    launch.program = QEL_PROCESS_DRIVER;
    launch.arguments = {mode, std::to_string(runs), info.string(), "/bin/sh", "-c", script,
                        "sh", pids.string()};
    launch.timeout = 30s;
    return launch;
}

// The driver's pid and its temporary directory, once it has written them.
std::pair<pid_t, fs::path> driver_info(const fs::path &info) {
    std::vector<pid_t> pid = pids_in(info);
    std::string text = qel::read_file(info);
    return {pid.empty() ? 0 : pid[0], text.substr(text.find(' ') + 1, text.size() - text.find(' ') - 2)};
}

// A signal to the driver must end every child and what it started, remove the
// driver's temporary directory and make it exit with 128 + the signal.
TEST(Process, AnInterruptedToolLeavesNothingBehind) {
    struct Case {
        int signal;
        const char *mode;
        int runs;
        const char *ended;
    };
    const Case cases[] = {
        {SIGINT, "unwind", 1, "exit status 130"}, {SIGINT, "unwind", 3, "exit status 130"},
        {SIGINT, "exit", 1, "exit status 130"},   {SIGTERM, "unwind", 1, "exit status 143"},
        {SIGHUP, "unwind", 2, "exit status 129"},
    };
    for (const auto &c : cases) {
        qel::TemporaryDirectory scratch("process-test");
        fs::path info = scratch.path() / "driver";
        fs::path pids = scratch.path() / "pids";
        std::string script = leave_a_sleeper("\"$1.$QEL_RUN_INDEX\"") + "wait";
        qel::ProcessResult driver;
        std::thread running(
            [&] { driver = qel::run_process(driver_launch(c.mode, c.runs, info, script, pids)); });

        std::vector<pid_t> children;
        for (int i = 0; i < c.runs; ++i) {
            std::vector<pid_t> written = pids_in(pids.string() + "." + std::to_string(i));
            children.insert(children.end(), written.begin(), written.end());
        }
        auto [driver_pid, directory] = driver_info(info);
        ASSERT_NE(driver_pid, 0);
        kill(driver_pid, c.signal);
        running.join();

        EXPECT_EQ(driver.how_it_ended(), c.ended)
            << c.mode << " " << c.runs << ": " << driver.out << driver.err;
        EXPECT_EQ(children.size(), 2u * c.runs);
        for (pid_t pid : children) EXPECT_FALSE(is_running(pid)) << c.mode << ", pid " << pid;
        EXPECT_FALSE(fs::exists(directory)) << directory;
    }
}

// More signals while the tool stops (a second Ctrl-C, `timeout` after its grace period)
// do not cut its shutdown short: it still removes its directory and exits by the first.
TEST(Process, ASecondSignalDuringTheShutdownLeavesNothingBehind) {
    const std::vector<std::vector<int>> cases = {
        {SIGTERM, SIGTERM}, {SIGINT, SIGINT, SIGINT}, {SIGINT, SIGTERM}};
    for (const auto &signals : cases) {
        qel::TemporaryDirectory scratch("process-test");
        fs::path info = scratch.path() / "driver";
        fs::path pids = scratch.path() / "pids";
        qel::ProcessResult driver;
        std::thread running([&] {
            driver = qel::run_process(
                driver_launch("slow", 2, info, leave_a_sleeper("\"$1.$QEL_RUN_INDEX\"") + "wait", pids));
        });
        ASSERT_EQ(pids_in(pids.string() + ".1").size(), 2u);
        auto [driver_pid, directory] = driver_info(info);
        kill(driver_pid, signals.front());
        pids_in(info.string() + ".stopping");  // waits for it
        ASSERT_TRUE(fs::exists(info.string() + ".stopping")) << "the driver did not begin to stop";
        for (std::size_t i = 1; i < signals.size(); ++i) kill(driver_pid, signals[i]);
        running.join();
        EXPECT_EQ(driver.how_it_ended(), "exit status " + std::to_string(128 + signals.front()));
        EXPECT_FALSE(fs::exists(directory)) << directory;
    }
}

// Started with SIGINT ignored, as a shell starts a background job, the tool keeps
// ignoring it: its run goes on to the end.
TEST(Process, ASignalIgnoredWhenTheToolStartedStaysIgnored) {
    qel::TemporaryDirectory scratch("process-test");
    fs::path info = scratch.path() / "driver";
    fs::path pids = scratch.path() / "pids";
    qel::ProcessSpec launch =
        driver_launch("unwind", 1, info, leave_a_sleeper("\"$1.$QEL_RUN_INDEX\"", "0.5") + "wait", pids);
    launch.arguments.insert(launch.arguments.begin(),
                            {"-c", "trap '' INT; exec \"$@\"", "sh", launch.program});
    launch.program = "/bin/sh";
    qel::ProcessResult driver;
    std::thread running([&] { driver = qel::run_process(launch); });
    ASSERT_EQ(pids_in(pids.string() + ".0").size(), 2u);
    kill(driver_info(info).first, SIGINT);
    running.join();
    EXPECT_EQ(driver.how_it_ended(), "exit status 0");
    EXPECT_EQ(driver.out, "exit status 0: stdout 0 bytes, stderr 0 bytes\n");
}

}  // namespace
