// The tracer on fixture programs: symbolic names, arguments and results, only the calls
// the program makes, the call in progress however the run ends; and qeltrace's
// accounts of runs that traced nothing, could not write the trace or could not start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "file_bytes.h"
#include "process.h"
#include "temporary_directory.h"

namespace fs = std::filesystem;

namespace {

struct Traced {
    qel::ProcessResult run;
    std::string trace;
};

Traced traced(const std::string &program, const std::map<std::string, std::optional<std::string>> &extra) {
    qel::TemporaryDirectory scratch("tracer");
    fs::path trace = scratch.path() / "trace";
    qel::ProcessSpec launch;
    launch.program = program;
    launch.environment = extra;
    launch.environment["LD_PRELOAD"] = QEL_TRACER_LIBRARY;
    launch.environment["QEL_TRACE_FILE"] = trace.string();
    launch.environment["QEL_RESULT_FILE"] = std::nullopt;
    Traced result{qel::run_process(launch), ""};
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
    const char *last_line;  // the trace's last line, line feed included when there is one
    const char *run_ended;
};

const Ending endings[] = {
    {"exit", "printint(7) -> exit\n", "exit status 4"},
    {"_exit", "printint(7)", "exit status 3"},
    {"crash", "printint(7) -> signal 11 (Segmentation fault)\n", "killed by signal 11 (Segmentation fault)"},
    {"abort", "printint(7) -> signal 6 (Aborted)\n", "killed by signal 6 (Aborted)"},
};

// A sanitized build's own fault handler would otherwise report the crash and exit.
std::pair<std::string, std::optional<std::string>> no_sanitizer_fault_handler() {
    const char *options = std::getenv("ASAN_OPTIONS");
    return {"ASAN_OPTIONS", std::string(options != nullptr ? options : "") + ":handle_segv=0"};
}

TEST(Tracer, ShowsTheCallInProgressHoweverTheRunEnds) {
    for (const Ending &ending : endings) {
        SCOPED_TRACE(ending.how);
        Traced result = traced(QEL_ENDING_CALL, {{"LD_LIBRARY_PATH", QEL_ENDING_RUNTIME_DIR},
                                                 {"QEL_FIXTURE_ENDING", ending.how},
                                                 no_sanitizer_fault_handler()});
        EXPECT_EQ(result.trace, std::string("qel_runtime_init()\nprint(\"before\\n\")\n") + ending.last_line);
        EXPECT_EQ(result.run.how_it_ended(), ending.run_ended);
    }
}

qel::ProcessResult run_qeltrace(std::vector<std::string> arguments) {
    qel::ProcessSpec launch;
    launch.program = QEL_TRACE_COMMAND;
    launch.arguments = std::move(arguments);
    return qel::run_process(launch);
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
        {{"-o", (scratch.path() / "trace").string(), "minusone"}, "", "exit status 0"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.arguments.back());
        qel::ProcessResult run = run_qeltrace(each.arguments);
        EXPECT_NE(run.err.find(each.stderr_has), std::string::npos) << run.err;
        EXPECT_EQ(run.how_it_ended(), each.run_ended);
    }
    EXPECT_EQ(qel::read_file(scratch.path() / "trace"), "qel_runtime_init()\nqel_runtime_cleanup()\n");
}

TEST(Qeltrace, ReportsASignalAndKeepsTheProgramsStatus) {
    qel::TemporaryDirectory scratch("qeltrace");
    qel::ProcessSpec launch;
    launch.program = QEL_TRACE_COMMAND;
    launch.arguments = {"--runtime", QEL_ENDING_RUNTIME_DIR, "-o", (scratch.path() / "trace").string(),
                        QEL_ENDING_CALL};
    launch.environment.insert(no_sanitizer_fault_handler());
    struct Case {
        const char *how, *stderr_has, *run_ended;
    };
    for (const Case &each :
         {Case{"crash", "was killed by signal 11 (Segmentation fault)\n", "exit status 139"},
          Case{"exit", "", "exit status 4"}}) {
        SCOPED_TRACE(each.how);
        launch.environment["QEL_FIXTURE_ENDING"] = each.how;
        qel::ProcessResult run = qel::run_process(launch);
        EXPECT_NE(run.err.find(each.stderr_has), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("made no call"), std::string::npos);
        EXPECT_EQ(run.how_it_ended(), each.run_ended);
    }
}

}  // namespace
