// The entry harness, seen from outside: the result line, the result record, and the
// failures of the result file and of the standard streams.
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "failure.h"
#include "file_bytes.h"
#include "launch.h"
#include "process.h"
#include "temporary_directory.h"

namespace fs = std::filesystem;

namespace {

// Runs the scripted program, which the SCRIPT_ variables tell what to print and return, in a
// scratch directory. googletest makes a new fixture for each test, so no test sees another's
// files.
class Harness : public ::testing::Test {
  protected:
    qel::ProcessResult run_scripted(Environment environment) {
        // Adds the unset variable only where the test gave none, so a result file named in the
        // environment of the tests never reaches the program by accident.
        environment.try_emplace("QEL_RESULT_FILE", std::nullopt);
        return launch(QEL_SCRIPTED_PROGRAM, {},
                      {.environment = std::move(environment), .directory = scratch_});
    }

    static std::string contents(const fs::path &file) { return qel::read_file(file); }

    // Declared before scratch_, which refers into it: members are initialised in the order of
    // their declaration.
    qel::TemporaryDirectory directory_{"harness"};
    const fs::path &scratch_ = directory_.path();
};

TEST_F(Harness, WithoutResultFilePrintsTheResultLineAndTouchesNoFile) {
    auto run = run_scripted({{"SCRIPT_RESULT", "-1"}});
    EXPECT_EQ(run.out, "-1\n");
    EXPECT_EQ(run.err, "");
    // The result goes to stdout and not into the exit status, so returning -1 still ends the run
    // with 0.
    EXPECT_EQ(run.how_it_ended(), "exit status 0");
    EXPECT_TRUE(fs::is_empty(scratch_));
}

TEST_F(Harness, ResultLineFollowsTheProgramsOutputDirectly) {
    auto run = run_scripted({{"SCRIPT_PRINT", "ok"}, {"SCRIPT_RESULT", "0"}});
    // No line end is put between the two: "ok" without one runs straight into the result.
    EXPECT_EQ(run.out, "ok0\n");
}

struct RecordCase {
    const char *result;
    const char *line;
    std::string record;
};

TEST_F(Harness, ResultRecordIsTheStatusByteThenTheIntLittleEndian) {
    // The int is in two's complement with its lowest byte first: 1748 is 0x6d4 and gives d4 06 00
    // 00, and -256 is 0xffffff00 and gives 00 ff ff ff. Each string is given its length because
    // the bytes hold NULs.
    const RecordCase cases[] = {
        {"-1", "-1\n", std::string("\x00\xff\xff\xff\xff", 5)},
        {"1748", "1748\n", std::string("\x00\xd4\x06\x00\x00", 5)},
        {"-2", "-2\n", std::string("\x00\xfe\xff\xff\xff", 5)},
        {"1", "1\n", std::string("\x00\x01\x00\x00\x00", 5)},
        {"-2147483648", "-2147483648\n", std::string("\x00\x00\x00\x00\x80", 5)},
        {"2147483647", "2147483647\n", std::string("\x00\xff\xff\xff\x7f", 5)},
        // A result that an exit status could hold, or just not: the run still ends with 0.
        {"255", "255\n", std::string("\x00\xff\x00\x00\x00", 5)},
        {"256", "256\n", std::string("\x00\x00\x01\x00\x00", 5)},
        {"-256", "-256\n", std::string("\x00\x00\xff\xff\xff", 5)},
        {"0", "0\n", std::string(5, '\0')},
    };
    for (const auto &c : cases) {
        // The cases share one file, so each run also has to replace the record of the run before.
        fs::path file = scratch_ / "result";
        auto run = run_scripted({{"SCRIPT_RESULT", c.result}, {"QEL_RESULT_FILE", file.string()}});
        EXPECT_EQ(run.out, c.line);
        EXPECT_EQ(run.how_it_ended(), "exit status 0");
        EXPECT_EQ(contents(file), c.record) << "result " << c.result;
    }
}

TEST_F(Harness, ExistingResultFileIsTruncatedEvenWhenTheProgramFails) {
    fs::path file = scratch_ / "result";
    // The temporary stream closes at the end of the statement, so the old bytes are in the file
    // before the program starts. They outnumber a record, so any that survived would show behind
    // it.
    std::ofstream(file) << "an old record, much longer than five bytes";
    auto run = run_scripted({{"SCRIPT_RESULT", "7"}, {"QEL_RESULT_FILE", file.string()}});
    EXPECT_EQ(contents(file), std::string("\x00\x07\x00\x00\x00", 5));

    std::ofstream(file) << "an old record, much longer than five bytes";
    run = run_scripted({{"SCRIPT_FAIL", "1"}, {"QEL_RESULT_FILE", file.string()}});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "error: scripted failure\n");
    EXPECT_EQ(run.how_it_ended(), "exit status " + std::to_string(QEL_EXIT_ERROR_CALL));
    // The status byte is in the file even though the program never returned, and the int is not. A
    // reader can tell a failed run by this length of 1 instead of 5.
    EXPECT_EQ(contents(file), std::string(1, '\0'));
}

TEST_F(Harness, ResultFileThatCannotBeOpenedStopsTheRunBeforeTheProgram) {
    fs::create_directory(scratch_ / "a-directory");
    const struct {
        std::string name, platform_text;
    } cases[] = {
        {"", "No such file or directory"},
        {(scratch_ / "missing" / "result").string(), "No such file or directory"},
        {(scratch_ / "a-directory").string(), "Is a directory"},
    };
    for (const auto &c : cases) {
        // The program would print this text, so an empty stdout shows that it was never started.
        auto run = run_scripted({{"SCRIPT_PRINT", "program ran"}, {"QEL_RESULT_FILE", c.name}});
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(run.err, "Couldn't open $QEL_RESULT_FILE: " + c.platform_text + "\n") << c.name;
        EXPECT_EQ(run.how_it_ended(), "exit status 1") << c.name;
    }
}

TEST_F(Harness, ResultFileOnAFullDeviceFailsAtItsFirstWrite) {
    // /dev/full can be opened and refuses every write with ENOSPC, which gets the run past the
    // open. The result line is still printed before the failure is reported.
    auto run = run_scripted({{"SCRIPT_RESULT", "-1"}, {"QEL_RESULT_FILE", "/dev/full"}});
    EXPECT_EQ(run.out, "-1\n");
    EXPECT_EQ(run.err, "Couldn't write to $QEL_RESULT_FILE: No space left on device\n");
    EXPECT_EQ(run.how_it_ended(), "exit status 1");
}

// Makes every later write(2) of exactly `count` bytes to a descriptor from `lowest` to
// `highest` fail with ENOSPC, in this process and in what it starts: one failed write
// among good ones, as a device that fills up and drains again gives.  False where a
// filter cannot be installed (qemu-user refuses them).
bool fail_writes(unsigned lowest, unsigned highest, unsigned count) {
    constexpr unsigned allow = 7, refuse = 8;  // the two returns below, by index
    // A jump counts from the instruction after it, so the one at index i reaches a target with
    // target - (i + 1). The first, at index 1, has allow - 2 = 5 and lands on 2 + 5 = 7; the last,
    // at index 6, has refuse - 7 = 1 and lands on 8. An instruction added or removed moves both
    // indices and every distance after it. Each load takes 32 bits, on a little-endian machine the
    // low half of the argument, which holds a descriptor or a small count whole.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_write, 0, allow - 2),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, highest, allow - 4, 0),
        BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, lowest, 0, allow - 5),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, count, refuse - 7, allow - 7),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSPC),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // Without privileges the kernel accepts a filter only from a process that has given up gaining
    // new ones, so this call comes first. Neither setting can be taken back, and both outlast
    // exec.
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The run's output, its end and, when the case has one, its result file are the case's.
template <typename Case>
void expect_run_as(const Case &c, const qel::ProcessResult &run, const fs::path &file) {
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(run.how_it_ended(), "exit status " + std::to_string(c.status)) << c.name;
    if (c.with_result_file) {
        EXPECT_EQ(qel::read_file(file), c.record) << c.name;
    } else {
        // Holds only if the caller has removed the file of the case before.
        EXPECT_FALSE(fs::exists(file)) << c.name;
    }
}

// The scripted program prints "text" and returns 5; one write of its run fails.
struct FailedWriteCase {
    const char *name;
    unsigned lowest_fd, highest_fd, count;  // the write that fails
    bool with_result_file;
    std::string out, err;
    int status;
    std::string record;  // the result file's bytes, when there is one
};

TEST_F(Harness, EveryFailedWriteEndsTheRunWithTheMessageOfItsFile) {
    // Above any descriptor the program is likely to reach. With 3 as the lowest, the range leaves
    // out the standard streams.
    const unsigned any_file = 1000;
    const std::string result_write = "Couldn't write to $QEL_RESULT_FILE: No space left on device\n";
    const std::string result_close = "Couldn't close $QEL_RESULT_FILE: No space left on device\n";
    const std::string stdout_write = "Couldn't write to standard output: No space left on device\n";
    // The byte counts pick out the write: 1 for the status, 4 for the int, and 6 for "text5\n",
    // which leaves in a single write. The int's failure shows only at the close, because the int
    // stays buffered until then. When standard output fails, the record holds the status byte
    // alone, so the output has to be flushed before the int is written.
    const FailedWriteCase cases[] = {
        {"the status byte", 3, any_file, 1, true, "text5\n", result_write, 1, ""},
        {"the result", 3, any_file, 4, true, "text5\n", result_close, 1, std::string(1, '\0')},
        {"standard output, result file", 1, 1, 6, true, "", stdout_write, 1, std::string(1, '\0')},
        {"standard output, no result file", 1, 1, 6, false, "", stdout_write, 1, ""},
    };
    for (const auto &c : cases) {
        fs::path file = scratch_ / "result";
        fs::remove(file);
        // The filter cannot be removed again, so it goes into a child; in the test process it
        // would break the later cases and tests.
        auto run = run_in_child([&] {
            setenv("SCRIPT_PRINT", "text", 1);
            setenv("SCRIPT_RESULT", "5", 1);
            if (c.with_result_file) {
                setenv("QEL_RESULT_FILE", file.c_str(), 1);
            } else {
                unsetenv("QEL_RESULT_FILE");
            }
            // 77 tells the parent that the filter was refused, and 127 that the program could not
            // be started. _Exit leaves at once, without flushing buffers copied from the test
            // process.
            if (!fail_writes(c.lowest_fd, c.highest_fd, c.count)) std::_Exit(77);
            execl(QEL_SCRIPTED_PROGRAM, QEL_SCRIPTED_PROGRAM, static_cast<char *>(nullptr));
            std::_Exit(127);
        });
        if (run.ending.exit_status() == 77) GTEST_SKIP() << "no system call filter can be installed here";
        expect_run_as(c, run, file);
    }
}

// The scripted program started through the shell with its standard streams changed by redirection.
struct StreamCase {
    const char *name;
    const char *redirection;
    bool with_result_file;
    bool program_fails;
    std::string out, err;
    int status;
    std::string record;  // the result file's bytes, when there is one
    // Last and with a default, so that only the cases that read standard input have to name it.
    bool reads_line = false;
};

TEST_F(Harness, ClosedOrFullStreamsNeitherLoseOutputSilentlyNorReceiveTheResultFile) {
    const std::string status_byte(1, '\0');
    const std::string record("\x00\x05\x00\x00\x00", 5);
    const std::string no_stdout = "Couldn't write to standard output: Bad file descriptor\n";
    const std::string full_stdout = "Couldn't write to standard output: No space left on device\n";
    const std::string no_stdin = "runtime error: readline: cannot read standard input: Bad file descriptor\n";
    // A file opened while descriptor 1 is closed can be given that number, and the program's
    // output would then land in it. The record of a lone status byte shows that this does not
    // happen. A closed stderr does not fail a run that has nothing to say there, and a closed
    // stdin matters only to a program that reads it.
    const StreamCase cases[] = {
        {"stdout closed, result file", ">&-", true, false, "", no_stdout, 1, status_byte},
        {"stdout closed, no result file", ">&-", false, false, "", no_stdout, 1, ""},
        {"stdout full, result file", ">/dev/full", true, false, "", full_stdout, 1, status_byte},
        {"stdout full, no result file", ">/dev/full", false, false, "", full_stdout, 1, ""},
        {"stderr closed, result file", "2>&-", true, false, "text5\n", "", 0, record},
        {"stderr closed, failing program", "2>&-", true, true, "text", "", QEL_EXIT_ERROR_CALL, status_byte},
        {"stderr closed, no result file", "2>&-", false, false, "text5\n", "", 0, ""},
        {"stdin closed, result file", "<&-", true, false, "text5\n", "", 0, record},
        {"stdin closed, no result file", "<&-", false, false, "text5\n", "", 0, ""},
        {"stdin closed and read, result file", "<&-", true, false, "text", no_stdin, QEL_EXIT_RUNTIME_ERROR,
         status_byte, true},
        {"stdin closed and read, no result file", "<&-", false, false, "text", no_stdin,
         QEL_EXIT_RUNTIME_ERROR, "", true},
        // One stream for both: what was printed comes before the failure's line.
        {"stderr into stdout, failing program", "2>&1", true, true, "texterror: scripted failure\n", "",
         QEL_EXIT_ERROR_CALL, status_byte},
        {"stderr into stdout, stdin closed and read", "2>&1 <&-", false, false, "text" + no_stdin, "",
         QEL_EXIT_RUNTIME_ERROR, "", true},
        {"stderr into stdout, passing program", "2>&1", true, false, "text5\n", "", 0, record},
    };
    for (const auto &c : cases) {
        fs::path file = scratch_ / "result";
        fs::remove(file);
        Environment environment = {{"SCRIPT_PRINT", "text"}, {"SCRIPT_RESULT", "5"}};
        // Set in both cases, to a name or to nullopt, so the run does not take over a value from
        // the tests' own environment.
        environment["QEL_RESULT_FILE"] = c.with_result_file ? std::optional(file.string()) : std::nullopt;
        if (c.program_fails) environment["SCRIPT_FAIL"] = "1";
        if (c.reads_line) environment["SCRIPT_READ"] = "1";
        auto run =
            launch("/bin/sh", {"-c", std::string("exec \"$0\" ") + c.redirection, QEL_SCRIPTED_PROGRAM},
                   {.environment = std::move(environment), .directory = scratch_});
        expect_run_as(c, run, file);
    }
}

TEST_F(Harness, ArgumentsChangeNothing) {
    // The arguments ask for 5 and the environment for 3; the 3 on stdout shows which of them
    // counts.
    auto run = launch(QEL_SCRIPTED_PROGRAM, {"--result", "5", "extra"},
                      {.environment = {{"SCRIPT_RESULT", "3"}, {"QEL_RESULT_FILE", std::nullopt}}});
    EXPECT_EQ(run.out, "3\n");
    EXPECT_EQ(run.how_it_ended(), "exit status 0");
}

}  // namespace
