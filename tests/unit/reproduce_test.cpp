// The command that repeats a failed run: its words survive a real shell byte for byte,
// and the command of a failed program, pasted into a shell, runs that program again
// with the same environment and input, from paths that need quoting.
#include <gtest/gtest.h>

#include <filesystem>

#include "file_bytes.h"
#include "launch.h"
#include "process.h"
#include "runner_fixture.h"
#include "shell_command.h"
#include "temporary_directory.h"

namespace fs = std::filesystem;

namespace {

qel::ProcessResult run_in_shell(const char *shell, const std::string &command, const fs::path &cwd = {}) {
    return launch(shell, {"-c", command}, {.directory = cwd, .timeout = std::chrono::seconds(60)});
}

TEST(ShellWord, EveryByteComesBackThroughTheShell) {
    const std::string words[] = {
        "",           "plain/path-1.2_x",
        "two words",  "it's",
        "$HOME `id`", "a\"b\\c",
        "*?[a] ~x #", "a=b",
        "line\nfeed", "\033[31mred",
        "tab\there",  std::string("\xff\xfe\x01", 3),
        "'",          "-n",
    };
    for (const auto &word : words) {
        std::string quoted = qel::shell_word(word);
        SCOPED_TRACE(quoted);
        EXPECT_EQ(quoted.find('\n'), std::string::npos) << "one line";
        EXPECT_EQ(quoted.find('\033'), std::string::npos) << "nothing a terminal acts on";
        bool control = word.find_first_of(std::string("\n\033\t\x01", 4)) != std::string::npos;
        for (const char *shell : {"bash", "sh"}) {
            if (control && std::string(shell) == "sh") continue;  // $'...' is bash's, zsh's, ksh's
            auto echoed = run_in_shell(shell, "printf %s " + quoted);
            EXPECT_EQ(echoed.out, word) << shell;
        }
    }
}

TEST(ShellCommand, SetsUnsetsAndFeedsTheProgramAsTheRunDid) {
    qel::TemporaryDirectory scratch("shell");
    fs::path input = scratch.path() / "in put's";
    qel::write_file(input, "line one\n");
    qel::ProcessSpec launch;
    launch.program = "/bin/sh";
    launch.arguments = {"-c", "printf '%s|%s|%s|' \"$SET\" \"${GONE-unset}\" \"$1\"; cat", "sh", "a b"};
    launch.environment = {{"SET", "x 'y'"}, {"GONE", std::nullopt}};
    launch.stdin_path = input.string();
    auto direct = qel::run_process(launch);
    auto pasted =
        run_in_shell("sh", "GONE=here; export GONE; " + qel::shell_command(launch) + "; echo \"$GONE\"");
    EXPECT_EQ(direct.out, "x 'y'|unset|a b|line one\n");
    EXPECT_EQ(pasted.out, direct.out + "here\n") << "the caller's shell keeps its environment";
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
