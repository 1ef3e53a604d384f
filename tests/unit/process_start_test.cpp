// How a run's child starts: the environment it is given, where its program is found,
// and what is said when the program cannot be started.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "environment.h"
#include "file_bytes.h"
#include "launch.h"
#include "process.h"
#include "strays.h"
#include "temporary_directory.h"

namespace fs = std::filesystem;

namespace {

// Checks the child's environment first as a list of entries, with no process started, then through
// real programs whose output shows what reached them. Tables of cases drive the list and
// program-search checks, each row carrying a name that labels its failure. The tests that use
// setenv change the test process's own environment, which its runs inherit, so they put it back or
// unset the variable afterwards. The last test runs a separate driver program, because it has to
// close standard streams that the test itself needs.
struct EnvironmentCase {
    const char *name;
    std::vector<std::string> inherited;  // empty: none at all
    qel::Environment::Changes changes;
    unsigned long run;
    std::vector<std::string> expected;
};

// The pointers refer to the strings held in the case, so the case must outlive the Environment
// built from them. An empty `inherited` is passed as a null pointer, not as an array holding just
// its terminator.
std::vector<std::string> built(const EnvironmentCase &c) {
    std::vector<char *> inherited;
    for (const auto &entry : c.inherited) inherited.push_back(const_cast<char *>(entry.c_str()));
    inherited.push_back(nullptr);
    qel::Environment environment(c.inherited.empty() ? nullptr : inherited.data(), c.changes, c.run);
    return environment.entries();
}

// A run number of 0 adds no entry. With 42, the inherited entry ending in 7 is dropped and the one
// ending in 42 follows Z=26, outside the name order.
TEST(ProcessStart, TheEnvironmentIsTheToolsChangedInNameOrderWithTheRunLast) {
    const std::string run = std::string(qel::run_variable) + "=";
    const EnvironmentCase cases[] = {
        {"none", {}, {}, 0, {}},
        {"sorted by name", {"B=2", "A=1", "C=3"}, {}, 0, {"A=1", "B=2", "C=3"}},
        {"a name given twice keeps its last value", {"A=1", "B=2", "A=3"}, {}, 0, {"A=3", "B=2"}},
        {"an entry without '=' is dropped", {"NOEQUALS", "A=1"}, {}, 0, {"A=1"}},
        {"values keep their own '='", {"A=x=y", "B="}, {}, 0, {"A=x=y", "B="}},
        {"set, replace and unset",
         {"PATH=/bin", "HOME=/root", "TERM=xterm"},
         {{"HOME", std::nullopt},
          {"PATH", "/usr/bin"},
          {"AAA", "first"},
          {"ZZZ", "last"},
          {"GONE", std::nullopt}},
         0,
         {"AAA=first", "PATH=/usr/bin", "TERM=xterm", "ZZZ=last"}},
        {"changes alone", {}, {{"B", "2"}, {"A", "1"}, {"C", std::nullopt}}, 0, {"A=1", "B=2"}},
        {"a name that is a prefix of another", {"AB=2", "A=1"}, {{"A", "one"}}, 0, {"A=one", "AB=2"}},
        {"the run's number last, in place of an inherited one",
         {run + "7", "A=1", "Z=26"},
         {},
         42,
         {"A=1", "Z=26", run + "42"}},
        {"the run's number over a change of it", {"A=1"}, {{qel::run_variable, "9"}}, 5, {"A=1", run + "5"}},
    };
    for (const auto &c : cases) EXPECT_EQ(built(c), c.expected) << c.name;
}

// The array and its strings keep their addresses while their contents change, so a result
// remembered by pointer alone would fail here. Turning A=1 into C=1 also moves it behind B=2, and
// writing a null into slot 1 shortens the list to one entry.
TEST(ProcessStart, AnEnvironmentChangedInPlaceIsSeenAtTheNextRun) {
    char first[] = "A=1", second[] = "B=2";
    char *inherited[] = {first, second, nullptr};
    EXPECT_EQ(qel::Environment(inherited, {}, 0).entries(), (std::vector<std::string>{"A=1", "B=2"}));
    first[0] = 'C';
    EXPECT_EQ(qel::Environment(inherited, {}, 0).entries(), (std::vector<std::string>{"B=2", "C=1"}));
    inherited[1] = nullptr;
    EXPECT_EQ(qel::Environment(inherited, {}, 0).entries(), (std::vector<std::string>{"C=1"}));
    EXPECT_EQ(qel::Environment(nullptr, {}, 0).entries(), (std::vector<std::string>{}));
    inherited[1] = second;
    EXPECT_EQ(qel::Environment(inherited, {}, 0).entries(), (std::vector<std::string>{"B=2", "C=1"}));
}

TEST(ProcessStart, AVariableTheToolSetsReachesItsNextRun) {
    qel::ProcessSpec launch;
    launch.program = "/bin/sh";
    // printf adds no newline, so the captured output equals the value exactly.
    launch.arguments = {"-c", "printf %s \"$QEL_START_TEST\""};
    for (const char *value : {"one", "two", "three"}) {
        setenv("QEL_START_TEST", value, 1);
        EXPECT_EQ(qel::run_process(launch).out, value);
    }
    unsetenv("QEL_START_TEST");
    // The shell expands an unset variable to nothing, hence the empty output.
    EXPECT_EQ(qel::run_process(launch).out, "");
}

TEST(ProcessStart, TheProgramSeesExactlyItsEnvironment) {
    qel::ProcessSpec launch;
    // Run without arguments, env prints its environment one entry per line, in the order it
    // received it.
    launch.program = "/usr/bin/env";
    launch.clean_environment = true;
    launch.environment = {{"B", "two words"}, {"A", "1"}, {"C", std::nullopt}};
    qel::ProcessResult run = qel::run_process(launch);
    EXPECT_EQ(run.how_it_ended(), "exit status 0") << run.err;
    // A tool that is a subreaper numbers its runs (an earlier test may have made it one).
    std::string numbered = qel::is_subreaper() ? std::string(qel::run_variable) + "=" : "";
    // "A=1\n" is 4 bytes and "B=two words\n" is 12, which gives the 16. C is absent because
    // nullopt unsets it.
    ASSERT_EQ(run.out.substr(0, 16 + numbered.size()), "A=1\nB=two words\n" + numbered);
    if (!numbered.empty()) {
        // The first newline from byte 16 on must be the last byte of the output, so nothing
        // follows the numbered entry.
        EXPECT_EQ(run.out.find('\n', 16), run.out.size() - 1) << run.out;
    }
}

// The stream is a temporary, closed at the end of its statement. The file is therefore complete
// and no longer open for writing when a test executes it, which Linux would otherwise refuse as
// "text file busy".
void write_file(const fs::path &path, const std::string &text, fs::perms permissions) {
    std::ofstream(path) << text;
    fs::permissions(path, permissions);
}

// Sets PATH for one scope, as the tool's own.
class SearchPath {
  public:
    explicit SearchPath(const std::string &path) {
        // Copied before setenv, which may invalidate the pointer getenv returned.
        if (const char *old = std::getenv("PATH")) before_ = old;
        setenv("PATH", path.c_str(), 1);
    }
    ~SearchPath() {
        if (before_) {
            setenv("PATH", before_->c_str(), 1);
        } else {
            unsetenv("PATH");
        }
    }

  private:
    // Empty when PATH was not set at all, which is restored by unsetting it: an empty PATH is a
    // different state.
    std::optional<std::string> before_;
};

struct SearchCase {
    const char *name;
    std::string program;
    std::string search_path;  // relative entries are under the scratch directory
    std::string working_directory;
    std::string expected_out;    // when it starts
    std::string expected_error;  // when it cannot: the end of the message
};

TEST(ProcessStart, AProgramIsFoundAsExecvpeFindsIt) {
    qel::TemporaryDirectory scratch("process-start");
    const fs::path root = scratch.path();
    const auto executable = fs::perms::owner_all;
    // With no execute bit at all, the kernel refuses to run the file even for root.
    const auto readable = fs::perms::owner_read | fs::perms::owner_write;
    for (const char *dir : {"denied", "found", "scripts", "work"}) fs::create_directory(root / dir);
    write_file(root / "denied/tool", "#!/bin/sh\necho denied\n", readable);
    write_file(root / "found/tool", "#!/bin/sh\necho found \"$@\"\n", executable);
    // Without a #! line the kernel rejects the file as a format error, so it needs the fallback to
    // /bin/sh. Printing $1 and $2 shows that the arguments keep their places after the script's
    // name.
    write_file(root / "scripts/bare", "echo bare script \"$1\" \"$2\"\n", executable);
    write_file(root / "work/here", "#!/bin/sh\necho here in \"${PWD##*/}\"\n", executable);
    const std::string denied = (root / "denied").string(), found = (root / "found").string(),
                      scripts = (root / "scripts").string(), work = (root / "work").string();
    // A refusal outlasts the search: with `denied` alone the error is "Permission denied", not "No
    // such file or directory". In ":" + denied the empty entry comes first and means the run's
    // working directory, where `here` lies.
    const SearchCase cases[] = {
        {"a directory it may not run from is passed over", "tool", denied + ":" + found, "", "found a b\n",
         ""},
        {"the first directory that has it wins", "tool", found + ":" + denied, "", "found a b\n", ""},
        {"only one it may not run", "tool", denied, "", "", "cannot start tool: Permission denied"},
        {"nowhere on the path", "absent", found + ":" + denied, "", "",
         "cannot start absent: No such file or directory"},
        {"a script without #! runs through /bin/sh", "bare", scripts, "", "bare script a b\n", ""},
        {"an empty entry is the working directory", "here", ":" + denied, work, "here in work\n", ""},
        {"a relative path is taken from the working directory", "./here", "", work, "here in work\n", ""},
        {"a path is not searched", found + "/tool", denied, "", "found a b\n", ""},
        {"an empty name", "", found, "", "", "cannot start : No such file or directory"},
    };
    for (const auto &c : cases) {
        // Restored at the end of each pass, also when an exception leaves the loop, so no case
        // sees the PATH of another.
        SearchPath path(c.search_path);
        qel::ProcessSpec launch;
        launch.program = c.program;
        launch.arguments = {"a", "b"};
        launch.working_directory = c.working_directory;
        // An empty expected error marks a case whose program must start.
        if (c.expected_error.empty()) {
            qel::ProcessResult run = qel::run_process(launch);
            EXPECT_EQ(run.how_it_ended(), "exit status 0") << c.name << ": " << run.err;
            EXPECT_EQ(run.out, c.expected_out) << c.name;
            continue;
        }
        try {
            qel::run_process(launch);
            // Reached when run_process returns instead of throwing.
            ADD_FAILURE() << c.name << ": started";
        } catch (const std::runtime_error &error) {
            EXPECT_EQ(error.what(), c.expected_error) << c.name;
        }
    }
}

// A tool started with some of its standard streams closed opens the run's input and
// capture pipes at their numbers: the program still gets each as the stream it is for,
// open across exec.
TEST(ProcessStart, TheProgramGetsItsStreamsWhateverTheToolStartedWith) {
    qel::TemporaryDirectory scratch("process-start");
    fs::path input = scratch.path() / "input", result = scratch.path() / "result";
    write_file(input, "the input\n", fs::perms::owner_read | fs::perms::owner_write);
    // A new descriptor takes the lowest free number, so each set makes the driver's later opens
    // land on different standard streams.
    const std::vector<std::vector<int>> closed = {{0}, {1}, {2}, {0, 2}, {0, 1, 2}};
    for (const auto &descriptors : closed) {
        SCOPED_TRACE(::testing::PrintToString(descriptors));
        qel::ProcessResult tool = run_in_child([&] {
            for (int fd : descriptors) close(fd);
            // The script copies its input to stdout and writes to stderr, so one run exercises all
            // three streams. The result goes to a named file, since the driver's own stdout may be
            // closed.
            execl(QEL_PROCESS_DRIVER, "process_test_driver", "streams", input.c_str(), result.c_str(),
                  "/bin/sh", "-c", "cat; echo message >&2", static_cast<char *>(nullptr));
            // Reached if execl fails. _exit skips the exit handlers and buffered output copied
            // from the test process.
            _exit(90);
        });
        EXPECT_EQ(tool.how_it_ended(), "exit status 0") << tool.err;
        EXPECT_EQ(qel::read_file(result), "the input\nmessage\n");
        // Keeps a later pass from succeeding on the output of an earlier one.
        fs::remove(result);
    }
}

}  // namespace
