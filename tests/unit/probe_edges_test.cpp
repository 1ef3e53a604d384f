// qelprobe at its edges: crafted libraries in DIR and a report that cannot be written
// end it with one line and exit status 2, never a crash nor a claimed success.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "crafted_elf.h"
#include "file_bytes.h"
#include "launch.h"
#include "process.h"
#include "temporary_directory.h"

namespace fs = std::filesystem;

namespace {

// The shell takes the first argument after the script as $0 and the rest as $@, so "$0" "$@" in a
// script is the probe with its arguments. With exec the probe takes the shell's place, and the
// exit status seen here is its own.
qel::ProcessResult run_probe_in_shell(const std::string &script, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"-c", script, QEL_PROBE});
    return launch("/bin/sh", std::move(arguments), {.timeout = std::chrono::seconds(60)});
}

TEST(ProbeEdges, ACraftedLibraryIsRefusedInOneLine) {
    const fs::path independent = fs::path(QEL_INDEPENDENT_VARIANTS_DIR) / "independent";
    for (const auto &[patch, message] : crafted_elf::cases) {
        qel::TemporaryDirectory dir{"runtime"};
        // Read afresh in each round, since patch changes the bytes in place: the damage of one
        // case must not carry over into the next.
        std::string library = qel::read_file(independent / "libqelrt.so.1");
        patch(library);
        qel::write_file(dir.path() / "libqelrt.so.1", library);
        auto result = run_probe_in_shell("exec \"$0\" \"$@\"", {"--runtime", dir.path().string()});
        EXPECT_EQ(result.how_it_ended(), "exit status 2") << message;
        EXPECT_EQ(result.err,
                  "qelprobe: --runtime: " + (dir.path() / "libqelrt.so.1").string() + " " + message + "\n");
    }
}

TEST(ProbeEdges, AReportThatCannotBeWrittenIsExitStatus2) {
    // Writes to /dev/full fail with ENOSPC, so the error comes while writing; >&- closes
    // descriptor 1 before the probe starts, which has a message of its own.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"exec \"$0\" \"$@\" >/dev/full",
         "qelprobe: cannot write the report to standard output: No space left on device\n"},
        {"exec \"$0\" \"$@\" >&-", "qelprobe: standard output is closed: the report cannot be written\n"},
    };
    for (const auto &[script, message] : cases) {
        auto result = run_probe_in_shell(script, {"qel_array_sub.index-count"});
        EXPECT_EQ(result.how_it_ended(), "exit status 2") << script;
        EXPECT_EQ(result.err, message) << script;
    }
}

// The probe takes no more cases at once than its descriptors allow, whatever -j asks.
TEST(ProbeEdges, FewDescriptorsLimitTheJobs) {
    // ulimit lowers the limit in the shell and exec hands it on to the probe, so 1024 jobs are
    // asked for under 512 and then 40 descriptors. Both runs must still succeed without a word on
    // stderr.
    for (const char *descriptors : {"512", "40"}) {
        qel::TemporaryDirectory scratch{"scratch"};
        auto result = run_probe_in_shell(std::string("ulimit -n ") + descriptors +
                                             " && TMPDIR=" + scratch.path().string() + " exec \"$0\" \"$@\"",
                                         {"-j", "1024", "qel_array_sub", "qel_idiv"});
        EXPECT_EQ(result.how_it_ended(), "exit status 0") << descriptors << ": " << result.err;
        EXPECT_EQ(result.err, "") << descriptors;
        // TMPDIR points at scratch, so a directory that the probe makes there and does not remove
        // would show.
        EXPECT_TRUE(fs::is_empty(scratch.path())) << descriptors << ": a temporary directory was left";
    }
}

}  // namespace
