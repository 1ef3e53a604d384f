// The tracer on a fixture program: symbolic names, arguments and results, only the
// calls the program makes, and a call that ends the run.
#include <gtest/gtest.h>

#include <filesystem>

#include "file_bytes.h"
#include "process.h"
#include "temporary_directory.h"

namespace fs = std::filesystem;

namespace {

std::string traced(const std::map<std::string, std::optional<std::string>> &extra, qel::ProcessResult *run) {
    qel::TemporaryDirectory scratch("tracer");
    fs::path trace = scratch.path() / "trace";
    qel::ProcessSpec launch;
    launch.program = QEL_TRACE_FIXTURE;
    launch.environment = extra;
    launch.environment["LD_PRELOAD"] = QEL_TRACER_LIBRARY;
    launch.environment["QEL_TRACE_FILE"] = trace.string();
    launch.environment["QEL_RESULT_FILE"] = std::nullopt;
    *run = qel::run_process(launch);
    return qel::read_file(trace);
}

// What the fixture calls before its array allocation, which fails on request.
const std::string record_calls =
    "qel_runtime_init()\n"
    "qel_alloc(16) = R1\n"
    "qel_deref(R1) = R1\n"
    "qel_deref(R1+8) = R1+8\n";

TEST(Tracer, ShowsTheProgramsCallsWithSymbolicNames) {
    qel::ProcessResult run;
    std::string trace = traced({}, &run);
    EXPECT_EQ(trace, record_calls +
                         "qel_array_alloc(4, 3) = A1\n"
                         "qel_array_sub(A1, 1, 4) = A1[1]\n"
                         "qel_deref(A1[1]) = A1[1]\n"
                         "qel_deref(A1[2]) = A1[2]\n"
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
    EXPECT_EQ(run.out, "Hi!\n723\n");
    EXPECT_EQ(run.how_it_ended(), "exit status 0");
}

TEST(Tracer, MarksTheCallThatEndedTheRun) {
    qel::ProcessResult run;
    std::string trace = traced({{"FIXTURE_FAIL", "1"}}, &run);
    EXPECT_EQ(trace, record_calls + "qel_array_alloc(4, -1) -> exit\n");
    EXPECT_EQ(run.err, "runtime error: qel_array_alloc: negative array length -1\n");
    EXPECT_EQ(run.how_it_ended(), "exit status 70");
}

}  // namespace
