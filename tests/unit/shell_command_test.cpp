// A command as a shell reads it: each word quoted so that every byte comes back, and a
// run's environment, arguments and input written as one line that repeats the run.
#include "shell_command.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "file_bytes.h"
#include "launch.h"
#include "process.h"
#include "temporary_directory.h"

namespace fs = std::filesystem;

namespace {

qel::ProcessResult run_in_shell(const char *shell, const std::string &command) {
    // The command goes to the shell as a single argument after -c, so this shell is the only one
    // that parses it.
    return launch(shell, {"-c", command}, {.timeout = std::chrono::seconds(60)});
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
        // Of the words above, those with a line feed, an escape, a tab or byte 1 count as control
        // words and go through bash alone.
        bool control = word.find_first_of(std::string("\n\033\t\x01", 4)) != std::string::npos;
        for (const char *shell : {"bash", "sh"}) {
            if (control && std::string(shell) == "sh") continue;  // $'...' is bash's, zsh's, ksh's
            // The quoted word stands bare in the command, so its own quoting has to hold it
            // together. With printf %s even "-n" is printed as data, and no line feed is added.
            auto echoed = run_in_shell(shell, "printf %s " + quoted);
            EXPECT_EQ(echoed.out, word) << shell;
        }
    }
}

TEST(ShellCommand, SetsUnsetsAndFeedsTheProgramAsTheRunDid) {
    qel::TemporaryDirectory scratch("shell");
    // The blank and the apostrophe make the input's path need quoting in the command line too.
    fs::path input = scratch.path() / "in put's";
    qel::write_file(input, "line one\n");
    qel::ProcessSpec launch;
    launch.program = "/bin/sh";
    // The word "sh" after the script becomes $0, which makes "a b" $1. ${GONE-unset} gives "unset"
    // only when GONE is absent, not when it is empty.
    launch.arguments = {"-c", "printf '%s|%s|%s|' \"$SET\" \"${GONE-unset}\" \"$1\"; cat", "sh", "a b"};
    launch.environment = {{"SET", "x 'y'"}, {"GONE", std::nullopt}};
    launch.stdin_path = input.string();
    auto direct = qel::run_process(launch);
    auto pasted =
        run_in_shell("sh", "GONE=here; export GONE; " + qel::shell_command(launch) + "; echo \"$GONE\"");
    EXPECT_EQ(direct.out, "x 'y'|unset|a b|line one\n");
    EXPECT_EQ(pasted.out, direct.out + "here\n") << "the caller's shell keeps its environment";
}

}  // namespace
