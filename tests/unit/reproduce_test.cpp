// The command that repeats a failed run: the command of a failed program, pasted into a
// shell, runs that program again with the same environment and input, from paths that
// need quoting.
#include <gtest/gtest.h>

#include <filesystem>

#include "file_bytes.h"
#include "launch.h"
#include "process.h"
#include "runner_fixture.h"
#include "temporary_directory.h"

namespace fs = std::filesystem;

namespace {

qel::ProcessResult run_in_shell(const char *shell, const std::string &command, const fs::path &cwd = {}) {
    return launch(shell, {"-c", command}, {.directory = cwd, .timeout = std::chrono::seconds(60)});
}

// A copy of one program and of our libraries under directories that need quoting, the
// expected outcome of one of its cases broken in one way, so that the run the difference
// comes from fails.
class Reproduce : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(programs_);
        fs::copy_file(fs::path(QEL_PROGRAM_DIR) / "greeter", programs_ / "greeter");
        fs::create_directories(runtime_);
        for (const char *library : {"libqelrt.so.1", "libtty.so.1", "libtext.so.1"})
            fs::copy_file(fs::path(QEL_LIBRARY_DIR) / library, runtime_ / library);
    }

    // The runner's "reproduce:" line, and the command kept for the run named.
    std::pair<std::string, std::string> commands(const char *kept_run) {
        auto result =
            run_runner({"--programs", programs_.string(), "--runtime", runtime_.string(), "--expected",
                        expected_.string(), "--keep-output", kept_.string(), "greeter.one-line"});
        EXPECT_EQ(result.how_it_ended(), "exit status 1") << result.out << result.err;
        const std::string marker = "\n  reproduce: ";
        auto at = result.out.find(marker);
        EXPECT_NE(at, std::string::npos) << result.out;
        if (at == std::string::npos) return {};
        at += marker.size();
        std::string line = result.out.substr(at, result.out.find('\n', at) - at);
        return {line, qel::read_file(kept_ / "greeter.one-line" / (std::string(kept_run) + ".command"))};
    }

    qel::TemporaryDirectory scratch_{"reproduce"};
    fs::path programs_ = scratch_.path() / "it's \"a\" $tree" / "libexec";
    fs::path runtime_ = scratch_.path() / "run time`s";
    fs::path expected_ = scratch_.path() / "expected";
    fs::path kept_ = scratch_.path() / "kept";
    qel::TemporaryDirectory cwd_{"pasted"};
};

TEST_F(Reproduce, TheCommandOfTheFailedRunRunsItAgainAsItStands) {
    struct Case {
        const char *broken;    // the expected file made wrong
        const char *kept_run;  // the run it shows in
        const char *made;      // the file the pasted command leaves, the same as the run's
        const char *kept;
    };
    const Case cases[] = {
        {"stdout", "with-file", "result", "with-file.result"},
        {"trace", "traced", "trace", "traced.trace"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.broken);
        fs::create_directories(expected_ / "greeter");
        fs::copy(fs::path(QEL_EXPECTED_DIR) / "greeter", expected_ / "greeter",
                 fs::copy_options::overwrite_existing | fs::copy_options::recursive);
        qel::write_file(expected_ / "greeter/cases/one-line" / each.broken, "not this\n");
        auto [line, kept] = commands(each.kept_run);
        EXPECT_EQ(kept, line + "\n");
        auto pasted = run_in_shell("sh", line, cwd_.path());
        EXPECT_EQ(pasted.how_it_ended(), "exit status 0") << line << "\n" << pasted.err;
        EXPECT_EQ(pasted.out,
                  qel::read_file(kept_ / "greeter.one-line" / (std::string(each.kept_run) + ".stdout")));
        EXPECT_EQ(qel::read_file(cwd_.path() / each.made),
                  qel::read_file(kept_ / "greeter.one-line" / each.kept));
        fs::remove(cwd_.path() / each.made);
    }
}

}  // namespace
