// The tracer on fixture programs: symbolic names, arguments and results, only the calls
// the program makes, the call in progress however the run ends, runs that end the same
// traced or not, the lines of every process; and qeltrace's accounts of runs that
// traced nothing, could not write the trace or could not start, its runtime checks,
// its programs' input, and its end when it is asked to stop.
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <thread>

#include "file_bytes.h"
#include "launch.h"
#include "process.h"
#include "process_stat.h"
#include "temporary_directory.h"

namespace fs = std::filesystem;

namespace {

struct Traced {
    qel::ProcessResult run;
    std::string trace;
};

// The program started with the environment changed and, when one is named, that signal
// ignored, as a shell's nohup or a background job starts it.
qel::ProcessResult start_with_signal_ignored(const std::string &program, const Environment &environment,
                                             int ignored_signal) {
    if (ignored_signal == 0) return launch(program, {}, {.environment = environment});
    return run_in_child([&] {
        for (const auto &[variable, value] : environment) {
            if (value)
                setenv(variable.c_str(), value->c_str(), 1);
            else
                unsetenv(variable.c_str());
        }
        signal(ignored_signal, SIG_IGN);
        execl(program.c_str(), program.c_str(), static_cast<char *>(nullptr));
        _exit(91);
    });
}

Traced traced(const std::string &program, Environment environment, int ignored_signal = 0) {
    qel::TemporaryDirectory scratch("tracer");
    fs::path trace = scratch.path() / "trace";
    environment["LD_PRELOAD"] = QEL_TRACER_LIBRARY;
    environment["QEL_TRACE_FILE"] = trace.string();
    environment["QEL_RESULT_FILE"] = std::nullopt;
    Traced result{start_with_signal_ignored(program, environment, ignored_signal), ""};
    result.trace = qel::read_file(trace);
    return result;
}

// What the fixture calls before its array allocation, which fails on request.
const std::string record_calls =
    "qel_runtime_init()\n"
    "qel_alloc(16) = R1\n"
    "qel_deref(R1) = R1\n"
    "qel_deref(R1+8) = R1+8\n";

TEST(Tracer, ShowsTheProgramsCallsWithSymbolicNames) {
    Traced result = traced(QEL_TRACE_FIXTURE, {});
    EXPECT_EQ(result.trace, record_calls +
                                "qel_array_alloc(4, 3) = A1\n"
                                "qel_array_sub(A1, 1, 4) = A1[1]\n"
                                "qel_deref(A1[1]) = A1[1]\n"
                                "qel_deref(P1) = P1\n"
                                "string_to_chararray(\"Hi\") = A2\n"
                                "qel_array_sub(A2, 0, 1) = A2[0]\n"
                                "string_from_chararray(A2) = \"Hi\"\n"
                                "string_join(\"Hi\", \"!\\n\") = \"Hi!\\n\"\n"
                                "print(\"Hi!\\n\")\n"
                                "char_ord('H') = 72\n"
                                "printint(72)\n"
                                "char_chr(104) = 'h'\n"
                                "qel_idiv(7, 2) = 3\n"
                                "qel_runtime_cleanup()\n");
    EXPECT_EQ(result.run.out, "Hi!\n723\n");
    EXPECT_EQ(result.run.how_it_ended(), "exit status 0");
}

TEST(Tracer, MarksTheCallThatEndedTheRunThroughOurRuntime) {
    Traced result = traced(QEL_TRACE_FIXTURE, {{"FIXTURE_FAIL", "1"}});
    EXPECT_EQ(result.trace, record_calls + "qel_array_alloc(4, -1) -> exit\n");
    EXPECT_EQ(result.run.err, "runtime error: qel_array_alloc: negative array length -1\n");
    EXPECT_EQ(result.run.how_it_ended(), "exit status 70");
}

// A console library whose printint ends the run in each way a runtime can.
struct Ending {
    const char *how;
    const char *last_line;  // the trace's last lines, line feed included when there is one
    const char *run_ended;
    int ignored_signal = 0;  // the program is started with this signal ignored
};

const Ending endings[] = {
    {"exit", "printint(7) -> exit\n", "exit status 4"},
    {"_exit", "printint(7)", "exit status 3"},
    {"crash", "printint(7) -> signal 11 (Segmentation fault)\n", "killed by signal 11 (Segmentation fault)"},
    {"abort", "printint(7) -> signal 6 (Aborted)\n", "killed by signal 6 (Aborted)"},
    // A signal that ends the process only if the tracer's handler raises it again.
    {"term", "printint(7) -> signal 15 (Terminated)\n", "killed by signal 15 (Terminated)"},
    // The same signal ignored from the start stays ignored: the tracer does not catch it.
    {"term", "printint(7)\nqel_runtime_cleanup()\n", "exit status 0", SIGTERM},
};

TEST(Tracer, ShowsTheCallInProgressHoweverTheRunEnds) {
    for (const Ending &ending : endings) {
        SCOPED_TRACE(std::string(ending.how) + (ending.ignored_signal != 0 ? ", started ignored" : ""));
        Traced result = traced(QEL_ENDING_CALL,
                               {{"LD_LIBRARY_PATH", QEL_ENDING_RUNTIME_DIR},
                                {"QEL_FIXTURE_ENDING", ending.how},
                                without_sanitizer_fault_handler()},
                               ending.ignored_signal);
        EXPECT_EQ(result.trace, std::string("qel_runtime_init()\nprint(\"before\\n\")\n") + ending.last_line);
        EXPECT_EQ(result.run.how_it_ended(), ending.run_ended);
    }
}

qel::ProcessResult untraced(const std::string &program, Environment extra) {
    extra["QEL_RESULT_FILE"] = std::nullopt;
    return launch(program, {}, {.environment = std::move(extra)});
}

// The runtime's messages name addresses, which differ from run to run.
std::string without_addresses(const std::string &text) {
    return std::regex_replace(text, std::regex("0x[0-9a-f]+"), "0x...");
}

// What a program hands the tracer must not change how the run ends, nor may the tracer
// name an address outside a record as one of its fields.
TEST(Tracer, LeavesEveryRunAsItEndsUntraced) {
    struct Case {
        const char *name;
        const char *trace;
    };
    const Case cases[] = {
        {"unreadable-string", "qel_runtime_init()\nprint(P1) -> exit\n"},
        {"past-record", "qel_runtime_init()\nqel_alloc(16) = R1\nqel_deref(P1) -> exit\n"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        std::map<std::string, std::optional<std::string>> choice{{"QEL_FIXTURE_CASE", each.name}};
        qel::ProcessResult alone = untraced(QEL_TRACING_HAZARDS, choice);
        Traced result = traced(QEL_TRACING_HAZARDS, choice);
        EXPECT_EQ(result.trace, each.trace);
        EXPECT_EQ(result.run.how_it_ended(), alone.how_it_ended());
        EXPECT_EQ(result.run.out, alone.out);
        EXPECT_EQ(without_addresses(result.run.err), without_addresses(alone.err));
        EXPECT_EQ(alone.how_it_ended(), "exit status 70");
    }
}

qel::ProcessResult run_qeltrace(std::vector<std::string> arguments) {
    return launch(QEL_TRACE_COMMAND, std::move(arguments));
}

TEST(Qeltrace, AccountsForRunsThatTracedNothingOrCouldNotWriteOrStart) {
    qel::TemporaryDirectory scratch("qeltrace");
    fs::path not_executable = scratch.path() / "plain";
    qel::write_file(not_executable, "#!/bin/sh\n");
    fs::permissions(not_executable, fs::perms::owner_read | fs::perms::owner_write);
    fs::path unwritable = scratch.path() / "missing" / "trace";

    struct Case {
        std::vector<std::string> arguments;
        const char *stderr_has;
        const char *run_ended;
    };
    const Case cases[] = {
        {{"-o", "/dev/full", "strings"},
         "qeltrace: cannot write the trace to /dev/full: No space left on device\n",
         "exit status 125"},
        {{"-o", unwritable.string(), "minusone"}, "qeltrace: cannot open the trace file ", "exit status 125"},
        {{"/bin/true"}, "qeltrace: /bin/true made no call into the runtime libraries", "exit status 0"},
        {{not_executable.string()}, "Permission denied", "exit status 126"},
        {{(scratch.path() / "absent").string()}, "No such file or directory", "exit status 127"},
        // A path through a plain file names no program either.
        {{(not_executable / "program").string()}, "Not a directory", "exit status 127"},
        {{"greeter.no-such-case"},
         "qeltrace: greeter has no case no-such-case; try 'qeltrace --help'\n",
         "exit status 2"},
        {{"-o", (scratch.path() / "trace").string(), "minusone"}, "", "exit status 0"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.arguments.back());
        qel::ProcessResult run = run_qeltrace(each.arguments);
        EXPECT_NE(run.err.find(each.stderr_has), std::string::npos) << run.err;
        if (*each.stderr_has != '\0') {  // said once, however many writes fail after it
            EXPECT_EQ(run.err.find(each.stderr_has), run.err.rfind(each.stderr_has)) << run.err;
        }
        EXPECT_EQ(run.how_it_ended(), each.run_ended);
    }
    EXPECT_EQ(qel::read_file(scratch.path() / "trace"), "qel_runtime_init()\nqel_runtime_cleanup()\n");
}

TEST(Qeltrace, ReportsASignalAndKeepsTheProgramsStatus) {
    qel::TemporaryDirectory scratch("qeltrace");
    const std::vector<std::string> arguments = {"--runtime", QEL_ENDING_RUNTIME_DIR, "-o",
                                                (scratch.path() / "trace").string(), QEL_ENDING_CALL};
    struct Case {
        const char *how, *stderr_has, *run_ended;
    };
    for (const Case &each :
         {Case{"crash", "was killed by signal 11 (Segmentation fault)\n", "exit status 139"},
          Case{"exit", "", "exit status 4"}}) {
        SCOPED_TRACE(each.how);
        qel::ProcessResult run =
            launch(QEL_TRACE_COMMAND, arguments,
                   {.environment = {without_sanitizer_fault_handler(), {"QEL_FIXTURE_ENDING", each.how}}});
        EXPECT_NE(run.err.find(each.stderr_has), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("made no call"), std::string::npos);
        EXPECT_EQ(run.how_it_ended(), each.run_ended);
    }
}

// A program that starts itself and forks: the lines of each process survive, those of
// the first unmarked as in a trace of one process, the others marked by their pid.
TEST(Qeltrace, KeepsTheLinesOfEveryProcessItTraces) {
    qel::TemporaryDirectory scratch("qeltrace");
    fs::path trace = scratch.path() / "trace";
    qel::ProcessResult run = launch(QEL_TRACE_COMMAND, {"-o", trace.string(), QEL_TRACING_HAZARDS},
                                    {.environment = {{"QEL_FIXTURE_CASE", "spawn"}}});
    EXPECT_EQ(run.how_it_ended(), "exit status 0") << run.err;
    EXPECT_EQ(run.out, "parent\nchild\n0\nforked\nparent again\n0\n");

    std::string lines = qel::read_file(trace);
    std::set<std::string> marks;
    std::regex mark("\\[pid [0-9]+\\] ");
    for (auto at = std::sregex_iterator(lines.begin(), lines.end(), mark); at != std::sregex_iterator(); ++at)
        marks.insert(at->str());
    EXPECT_EQ(marks.size(), 2u) << lines;  // the started child and the forked one
    EXPECT_EQ(std::regex_replace(lines, mark, "[pid N] "),
              "qel_runtime_init()\n"
              "print(\"parent\\n\")\n"
              "[pid N] qel_runtime_init()\n"
              "[pid N] print(\"child\\n\")\n"
              "[pid N] qel_runtime_cleanup()\n"
              "[pid N] print(\"forked\\n\")\n"
              "print(\"parent again\\n\")\n"
              "qel_runtime_cleanup()\n");
}

// The trace goes to a pipe whose reader has gone: the program runs as it would
// untraced, and qeltrace says the trace is incomplete.
TEST(Qeltrace, OutlivesATraceReaderThatLeaves) {
    qel::ProcessResult run = run_in_child([] {
        unsetenv("QEL_RESULT_FILE");
        int ends[2];
        if (pipe(ends) != 0) _exit(90);
        close(ends[0]);
        dup2(ends[1], STDERR_FILENO);
        execl(QEL_TRACE_COMMAND, "qeltrace", QEL_TRACE_FIXTURE, static_cast<char *>(nullptr));
        _exit(91);
    });
    EXPECT_EQ(run.out, "Hi!\n723\n");
    EXPECT_EQ(run.how_it_ended(), "exit status 125");
}

// qeltrace started with these variables set and its output in files of scratch;
// returns its pid.
pid_t start_qeltrace(const std::vector<std::string> &arguments,
                     const std::map<std::string, std::string> &extra, const fs::path &scratch) {
    return start(QEL_TRACE_COMMAND, arguments, extra, (scratch / "stdout").string(),
                 (scratch / "stderr").string());
}

bool eventually(const std::function<bool()> &condition) {
    for (int tries = 0; tries < 1000; ++tries) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string text_of(const fs::path &file) {  // "" while it does not exist
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// SIGTERM or SIGHUP to qeltrace ends the program it traces, by the same signal, or,
// when the program ignores it, by SIGKILL after a grace period; qeltrace says so and
// exits with 128 + the signal it received.
TEST(Qeltrace, EndsTheProgramWhenItIsAskedToStop) {
    struct Case {
        const char *how;
        int signal;
        const char *last_line;
    };
    const Case cases[] = {
        {"hang", SIGTERM, "printint(7) -> signal 15 (Terminated)\n"},
        {"hang", SIGHUP, "printint(7) -> signal 1 (Hangup)\n"},
        {"stubborn", SIGTERM, "printint(7)"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(std::string(each.how) + " " + strsignal(each.signal));
        qel::TemporaryDirectory scratch("qeltrace");
        fs::path pid_file = scratch.path() / "pid", trace = scratch.path() / "trace";
        pid_t qeltrace = start_qeltrace(
            {"--runtime", QEL_ENDING_RUNTIME_DIR, "-o", trace.string(), QEL_ENDING_CALL},
            {{"QEL_FIXTURE_ENDING", each.how}, {"QEL_FIXTURE_PID_FILE", pid_file.string()}}, scratch.path());
        bool started = eventually([&] { return text_of(pid_file).find('\n') != std::string::npos; });
        if (!started) kill(qeltrace, SIGKILL), waitpid(qeltrace, nullptr, 0);
        ASSERT_TRUE(started);
        pid_t program = std::stoi(text_of(pid_file));

        kill(qeltrace, each.signal);
        int status = 0;
        bool ended = eventually([&] { return waitpid(qeltrace, &status, WNOHANG) == qeltrace; });
        if (!ended) kill(qeltrace, SIGKILL), waitpid(qeltrace, &status, 0);
        bool program_ended = eventually([&] { return !is_running(program); });
        if (!program_ended) kill(program, SIGKILL);
        EXPECT_TRUE(ended);
        EXPECT_TRUE(program_ended);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + each.signal) << status;
        std::string lines = qel::read_file(trace);
        EXPECT_EQ(lines.substr(lines.rfind("printint")), each.last_line);
        EXPECT_NE(qel::read_file(scratch.path() / "stderr").find("ended "), std::string::npos);
    }
}

// The runtime line and the refusals of qeltrace --runtime DIR are qelsuite's own.
TEST(Qeltrace, ChecksARuntimeAsTheSuiteDoes) {
    qel::TemporaryDirectory scratch("qeltrace");
    fs::path empty = scratch.path() / "empty", not_elf = scratch.path() / "not-elf",
             renamed = scratch.path() / "renamed";
    fs::create_directories(empty);
    fs::create_directories(not_elf);
    fs::create_directories(renamed);
    qel::write_file(not_elf / "libtty.so.1", "not a library\n");
    fs::copy_file(fs::path(QEL_ENDING_RUNTIME_DIR) / "libtty.so.1", renamed / "libtext.so.1");

    for (const fs::path &dir : {empty, not_elf, renamed, fs::path(QEL_ENDING_RUNTIME_DIR)}) {
        SCOPED_TRACE(dir.string());
        fs::path trace = scratch.path() / "trace";
        qel::ProcessResult judged = launch(QEL_RUNNER, {"--runtime", dir.string(), "minusone"});
        qel::ProcessResult traced_run =
            run_qeltrace({"--runtime", dir.string(), "-o", trace.string(), "minusone"});

        EXPECT_EQ(traced_run.how_it_ended(), judged.how_it_ended()) << traced_run.err;
        if (judged.ending.exit_status() == 2) {
            EXPECT_EQ(traced_run.err, "qeltrace" + judged.err.substr(judged.err.find(':')));
            EXPECT_FALSE(fs::exists(trace));  // refused before anything ran
        } else {
            std::string runtime_line = judged.out.substr(0, judged.out.find('\n') + 1);
            EXPECT_EQ(traced_run.err.substr(0, runtime_line.size()), runtime_line);
            EXPECT_EQ(qel::read_file(trace), "qel_runtime_init()\nqel_runtime_cleanup()\n");
        }
        fs::remove(trace);
    }
}

// A suite program, or a case of one, named reads its expected input, and so traces as
// expected.
TEST(Qeltrace, GivesASuiteProgramItsInput) {
    fs::path greeter = fs::path(QEL_EXPECTED_DIR) / "greeter";
    std::map<std::string, fs::path> expectations;  // the name qeltrace is given: its directory
    if (fs::exists(greeter / "stdin")) expectations["greeter"] = greeter;
    if (fs::is_directory(greeter / "cases")) {
        for (const auto &each : fs::directory_iterator(greeter / "cases")) {
            if (fs::exists(each.path() / "stdin"))
                expectations["greeter." + each.path().filename().string()] = each.path();
        }
    }
    ASSERT_FALSE(expectations.empty());
    qel::TemporaryDirectory scratch("qeltrace");
    fs::path trace = scratch.path() / "trace";
    for (const auto &[name, directory] : expectations) {
        SCOPED_TRACE(name);
        qel::ProcessResult run = run_qeltrace({"-o", trace.string(), name});
        EXPECT_EQ(run.ending.how, qel::RunEnd::How::exited) << run.err;
        EXPECT_EQ(qel::read_file(trace), qel::read_file(directory / "trace"));
    }
}

// A string is shown whole up to 200 bytes; past that, its first 200 and its length.
TEST(Qeltrace, ShowsAStringWholeUpTo200Bytes) {
    qel::TemporaryDirectory scratch("qeltrace");
    fs::path trace = scratch.path() / "trace";
    const std::string greeter = std::string(QEL_PROGRAM_DIR) + "/greeter";
    const std::string most(200, 'a');
    const struct {
        std::string line;
        std::string read;  // how readline's answer is shown
    } cases[] = {
        {std::string(199, 'a'), "\"" + std::string(199, 'a') + "\""},
        {most, "\"" + most + "\""},
        {most + "b", "\"" + most + "\"... (201 bytes)"},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.line.size());
        qel::ProcessResult run =
            launch(QEL_TRACE_COMMAND, {"-o", trace.string(), greeter}, {.input = each.line + "\n"});
        EXPECT_EQ(run.how_it_ended(), "exit status 0") << run.err;
        std::string lines = qel::read_file(trace);
        EXPECT_NE(lines.find("\nreadline() = " + each.read + "\n"), std::string::npos) << lines;
        // The line joined to "!\n" is longer than 200 bytes in every case.
        std::string joined = each.line + "!\n";
        EXPECT_NE(lines.find(") = \"" + joined.substr(0, 200) + "\"... (" + std::to_string(joined.size()) +
                             " bytes)\n"),
                  std::string::npos)
            << lines;
    }
}

}  // namespace

// The tools copied into FOLDER/bin: they find the tracer where they look for it in the
// build, under FOLDER.  `tracer` empty: FOLDER's libraries are the build's own, through
// a link; else FOLDER holds only that file as the tracer library.
fs::path copied_tools(const fs::path &folder, const fs::path &tracer) {
    fs::path built = fs::path(QEL_TRACE_COMMAND).parent_path().parent_path();
    fs::path bin = folder / fs::relative(fs::path(QEL_TRACE_COMMAND).parent_path(), built);
    fs::path tracer_dir = fs::relative(fs::path(QEL_TRACER_LIBRARY).parent_path(), built);  // lib/qelsuite
    fs::create_directories(bin);
    for (const char *tool : {QEL_TRACE_COMMAND, QEL_RUNNER})
        fs::copy_file(tool, bin / fs::path(tool).filename());
    if (tracer.empty()) {
        fs::path libraries = *tracer_dir.begin();
        fs::create_directory_symlink(built / libraries, folder / libraries);
    } else {
        fs::create_directories(folder / tracer_dir);
        fs::create_symlink(tracer, folder / tracer_dir / "libqeltrace.so");
    }
    return bin;
}

// The dynamic linker splits LD_PRELOAD at blanks and colons: an install whose path holds
// a blank still loads the tracer, one it cannot be given to is refused, and a tracer that
// did not load is never taken for a program that made no call.
TEST(Qeltrace, LoadsTheTracerFromAnInstallWhosePathHoldsABlank) {
    qel::TemporaryDirectory scratch("qeltrace");
    fs::path junk = scratch.path() / "junk.so";
    qel::write_file(junk, "not a library\n");
    struct Case {
        const char *folder;
        fs::path tracer;
        const char *stderr_has;
        const char *run_ended;
    };
    const Case cases[] = {
        {"my tools", "", "", "exit status 0"},
        {"tools", junk, "qeltrace: the tracer library was not loaded into ", "exit status 125"},
        {"my:tools", QEL_TRACER_LIBRARY, "cannot be preloaded: its name holds ':'", "exit status 2"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.folder);
        fs::path bin = copied_tools(scratch.path() / each.folder, each.tracer);
        fs::path trace = scratch.path() / "trace";
        qel::ProcessResult run =
            launch((bin / "qeltrace").string(), {"-o", trace.string(), QEL_TRACE_FIXTURE});
        EXPECT_NE(run.err.find(each.stderr_has), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("made no call"), std::string::npos) << run.err;
        EXPECT_EQ(run.how_it_ended(), each.run_ended);
        if (each.tracer.empty()) {
            EXPECT_EQ(qel::read_file(trace), traced(QEL_TRACE_FIXTURE, {}).trace);
            qel::ProcessResult suite =
                launch((bin / "qelsuite").string(),
                       {"--programs", QEL_PROGRAM_DIR, "--expected", QEL_EXPECTED_DIR, "minusone"},
                       {.timeout = std::chrono::seconds(60)});
            EXPECT_EQ(suite.how_it_ended(), "exit status 0") << suite.out << suite.err;
        }
        fs::remove(trace);
    }
}

// qeltrace started with some of its standard streams closed: a descriptor it opens for
// itself may then take one of their numbers, yet the program reads its case's input as
// descriptor 0 and writes its output and messages where they belong.
TEST(Qeltrace, GivesTheInputAsDescriptorZeroWhateverItWasStartedWith) {
    fs::path one_line = fs::path(QEL_EXPECTED_DIR) / "greeter" / "cases" / "one-line";
    struct Case {
        const char *closed;
        std::vector<int> descriptors;
    };
    const Case cases[] = {{"stdin", {0}}, {"stdin and stderr", {0, 2}}, {"stderr", {2}}};
    for (const Case &each : cases) {
        SCOPED_TRACE(each.closed);
        qel::TemporaryDirectory scratch("qeltrace");
        std::string trace = (scratch.path() / "trace").string();
        qel::ProcessResult run = run_in_child([&] {
            unsetenv("QEL_RESULT_FILE");
            for (int fd : each.descriptors) close(fd);
            execl(QEL_TRACE_COMMAND, "qeltrace", "-o", trace.c_str(), "greeter.one-line",
                  static_cast<char *>(nullptr));
            _exit(91);
        });
        EXPECT_EQ(run.how_it_ended(), "exit status 0") << run.err;
        EXPECT_EQ(run.out, qel::read_file(one_line / "stdout"));
        EXPECT_EQ(qel::read_file(trace), qel::read_file(one_line / "trace"));
    }
}

// A wrapper that runs two programs one after the other: the second adds to the trace the
// first began, which replaces an earlier one, under qeltrace as with the library
// preloaded by hand.
TEST(Qeltrace, KeepsTheTraceOfEveryProgramAWrapperRuns) {
    fs::path expected = QEL_EXPECTED_DIR;
    const std::vector<std::string> wrapper = {"/bin/sh", "-c", "\"$1\"/minusone; \"$1\"/storeload", "sh",
                                              QEL_PROGRAM_DIR};
    qel::TemporaryDirectory scratch("qeltrace");
    fs::path trace = scratch.path() / "trace";
    for (bool by_hand : {false, true}) {
        SCOPED_TRACE(by_hand ? "preloaded by hand" : "qeltrace");
        qel::write_file(trace, "an earlier trace\n");
        qel::ProcessResult run = by_hand ? launch(wrapper[0], {wrapper.begin() + 1, wrapper.end()},
                                                  {.environment = {{"LD_PRELOAD", QEL_TRACER_LIBRARY},
                                                                   {"QEL_TRACE_FILE", trace.string()},
                                                                   {"QEL_RESULT_FILE", std::nullopt}}})
                                         : run_qeltrace({"-o", trace.string(), wrapper[0], wrapper[1],
                                                         wrapper[2], wrapper[3], wrapper[4]});
        EXPECT_EQ(run.how_it_ended(), "exit status 0") << run.err;
        EXPECT_EQ(qel::read_file(trace), qel::read_file(expected / "minusone" / "trace") +
                                             qel::read_file(expected / "storeload" / "trace"));
    }
}

// Refuses process_vm_readv from here on, in this process and those it starts, as a
// seccomp profile may: the tracer then reads strings through a pipe of its own.
bool refuse_process_vm_readv() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_process_vm_readv, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A program that closes every descriptor above 2 and opens a file of its own at their
// numbers: the trace goes on in the trace file, never in the program's, strings are
// still read (also through the tracer's pipe, where process_vm_readv is refused), and
// qeltrace still learns of every call; a trace that cannot go on (its file removed) is a
// trace lost, never a program without calls.
TEST(Qeltrace, TheTraceSurvivesWhatTheProgramDoesToItsDescriptors) {
    struct Case {
        const char *name;
        const char *trace;  // none: the trace file is gone
        const char *stderr_has;
        const char *run_ended;
    };
    const Case cases[] = {
        {"close-then-open", "qel_runtime_init()\nprint(\"after\\n\")\nqel_runtime_cleanup()\n", "",
         "exit status 0"},
        {"close-first", "qel_runtime_init()\nprint(\"after\\n\")\nqel_runtime_cleanup()\n", "",
         "exit status 0"},
        {"close-and-remove", nullptr, "qeltrace: cannot write the trace to ", "exit status 125"},
    };
    for (bool through_pipe : {false, true}) {
        for (const Case &each : cases) {
            SCOPED_TRACE(std::string(each.name) + (through_pipe ? ", process_vm_readv refused" : ""));
            qel::TemporaryDirectory scratch("qeltrace");
            std::string trace = (scratch.path() / "trace").string(), own = (scratch.path() / "own").string();
            qel::ProcessResult run = run_in_child([&] {
                unsetenv("QEL_RESULT_FILE");
                setenv("QEL_FIXTURE_CASE", each.name, 1);
                setenv("QEL_FIXTURE_FILE", own.c_str(), 1);
                if (through_pipe && !refuse_process_vm_readv()) _exit(90);
                execl(QEL_TRACE_COMMAND, "qeltrace", "-o", trace.c_str(), QEL_TRACING_HAZARDS,
                      static_cast<char *>(nullptr));
                _exit(91);
            });
            EXPECT_EQ(run.how_it_ended(), each.run_ended) << run.err;
            EXPECT_NE(run.err.find(each.stderr_has), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find("made no call"), std::string::npos) << run.err;
            EXPECT_EQ(run.out, "after\n0\n");
            if (each.trace != nullptr) {
                EXPECT_EQ(qel::read_file(trace), each.trace);
                EXPECT_EQ(qel::read_file(own), "own\n");
            } else {
                EXPECT_FALSE(fs::exists(trace));
            }
        }
    }
}

// What the traced program starts and leaves running, in its process group or in a
// session of its own, does not outlive qeltrace, which says so.
TEST(Qeltrace, EndsWhatTheProgramLeftRunning) {
    for (bool own_session : {false, true}) {
        SCOPED_TRACE(own_session ? "in a session of its own" : "in the program's group");
        qel::TemporaryDirectory scratch("qeltrace");
        fs::path pid_file = scratch.path() / "pid";
        Environment environment{{"QEL_FIXTURE_CASE", "leave-running"},
                                {"QEL_FIXTURE_FILE", pid_file.string()}};
        if (own_session) environment["QEL_FIXTURE_SESSION"] = "1";
        qel::ProcessResult run =
            launch(QEL_TRACE_COMMAND, {QEL_TRACING_HAZARDS}, {.environment = environment});
        pid_t left = std::stoi(qel::read_file(pid_file));
        bool still_running = is_running(left);
        if (still_running) kill(left, SIGKILL);
        EXPECT_FALSE(still_running);
        EXPECT_FALSE(run.left_processes);
        EXPECT_NE(
            run.err.find("qeltrace: " QEL_TRACING_HAZARDS " left 1 process running, which qeltrace ended\n"),
            std::string::npos)
            << run.err;
        EXPECT_EQ(run.how_it_ended(), "exit status 0") << run.err;
    }
}
