// Running the suite against another runtime: the independent runtime of the fixtures,
// alone and mixed with ours, its broken variants, and programs that would load a
// library from elsewhere than the runner says.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>

#include "crafted_elf.h"
#include "file_bytes.h"
#include "launch.h"
#include "process.h"
#include "temporary_directory.h"

namespace fs = std::filesystem;

namespace {

const fs::path independent = QEL_INDEPENDENT_RUNTIME_DIR;
const fs::path variants = QEL_INDEPENDENT_VARIANTS_DIR;

// The timeout covers one call of the runner with all its programs, so a suite that hangs ends as a
// failed test after two minutes.
qel::ProcessResult run_suite(std::vector<std::string> arguments, Environment environment = {}) {
    return launch(QEL_RUNNER, std::move(arguments),
                  {.environment = std::move(environment), .timeout = std::chrono::seconds(120)});
}

std::string first_line(const std::string &text) { return text.substr(0, text.find('\n')); }

// The last byte is dropped as the closing line feed, then the text after the last remaining one is
// taken: "a\nb\n" becomes "a\nb" and gives "b". With one line rfind returns npos, and npos + 1 is
// 0, so the whole line comes back.
std::string last_line(const std::string &text) {
    std::string trimmed = text.substr(0, text.size() - 1);
    return trimmed.substr(trimmed.rfind('\n') + 1);
}

// A directory holding the named libraries of the independent runtime, and of a variant.
class Runtime {
  public:
    // The named libraries go in first and the variant's files over them, which is why overwriting
    // is allowed: copy_file otherwise fails on a name that exists. An empty list without a variant
    // leaves an empty directory for the test to fill.
    Runtime(const std::vector<std::string> &libraries, const std::string &variant = "") {
        for (const auto &library : libraries) fs::copy_file(independent / library, dir_.path() / library);
        if (!variant.empty()) {
            for (const auto &entry : fs::directory_iterator(variants / ("independent-" + variant)))
                fs::copy_file(entry.path(), dir_.path() / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
        }
    }
    std::string path() const { return dir_.path().string(); }

  private:
    qel::TemporaryDirectory dir_{"runtime"};
};

const std::vector<std::string> all_three = {"libqelrt.so.1", "libtty.so.1", "libtext.so.1"};

TEST(OtherRuntime, EveryMixWithOursConformsAndSaysWhereEachLibraryComesFrom) {
    // These are the 7 ways to take at least one of three libraries. DIR stands for the directory,
    // whose path is known only once it is made.
    const std::vector<std::pair<std::vector<std::string>, std::string>> mixes = {
        {{"libqelrt.so.1"}, "libqelrt from DIR, libtty and libtext ours"},
        {{"libtty.so.1"}, "libtty from DIR, libqelrt and libtext ours"},
        {{"libtext.so.1"}, "libtext from DIR, libqelrt and libtty ours"},
        {{"libqelrt.so.1", "libtty.so.1"}, "libqelrt and libtty from DIR, libtext ours"},
        {{"libqelrt.so.1", "libtext.so.1"}, "libqelrt and libtext from DIR, libtty ours"},
        {{"libtty.so.1", "libtext.so.1"}, "libtty and libtext from DIR, libqelrt ours"},
        {all_three, "libqelrt, libtty and libtext from DIR"},
    };
    for (const auto &[libraries, description] : mixes) {
        Runtime runtime(libraries);
        auto result = run_suite({"--runtime", runtime.path(), "-j", "2"});
        std::string expected_line = description;
        expected_line.replace(expected_line.find("DIR"), 3, runtime.path());
        EXPECT_EQ(first_line(result.out), "runtime: " + expected_line);
        EXPECT_EQ(result.how_it_ended(), "exit status 0") << result.out;
        // No program is named in the arguments, so the count is that of the whole suite and a
        // program left out would show.
        EXPECT_EQ(last_line(result.out), "25 passed, 0 failed") << description;
    }
}

// Whatever mix of libraries: our libqelrt takes the strings of another libtty or libtext
// wherever that one keeps them (here a read buffer and an arena of its own).
TEST(OtherRuntime, EveryMixWithALibraryThatKeepsItsStringsInItsOwnStoragePasses) {
    const std::vector<std::vector<std::string>> mixes = {
        {"libqelrt.so.1"},
        {"libtty.so.1"},
        {"libtext.so.1"},
        {"libqelrt.so.1", "libtty.so.1"},
        {"libqelrt.so.1", "libtext.so.1"},
        {"libtty.so.1", "libtext.so.1"},
        all_three,
    };
    for (const auto &libraries : mixes) {
        // The directory starts empty and is filled by hand, because naming the variant to Runtime
        // would copy all its files and not just the libraries of this mix.
        Runtime runtime({});
        for (const auto &library : libraries)
            fs::copy_file(variants / "independent-own-strings" / library, fs::path(runtime.path()) / library);
        auto result = run_suite({"--runtime", runtime.path(), "-j", "2"});
        std::string mix = libraries.front() + (libraries.size() > 1 ? " and more" : "");
        EXPECT_EQ(result.how_it_ended(), "exit status 0") << mix << "\n" << result.out;
        EXPECT_TRUE(last_line(result.out).ends_with(" passed, 0 failed")) << mix << "\n" << result.out;
    }
}

TEST(OtherRuntime, AtTheReferenceLevelFailsExactlyWhereItsChoicesDiffer) {
    Runtime runtime(all_three);
    auto required = run_suite({"--runtime", runtime.path()});
    // The five programs here are the ones that fail below at the reference level. The same
    // departures, such as status 5 where ours is 72, are notes on a PASS line here and failures
    // there.
    for (const char *line :
         {"PASS abort                      conforms; reference differs: exit status 5 (ours 72), message\n",
          "PASS arrays                     conforms; reference differs: exit status 3 (ours 70), message\n",
          "PASS greeter.crlf               conforms; reference differs: readline takes \"\\n\" alone for the "
          "line end and keeps the \"\\r\"\n",
          "PASS greeter.empty-input        conforms; reference differs: exit status 3 (ours 70), message\n",
          "PASS sumassert                  conforms; reference differs: exit status 4 (ours 71), stdout, "
          "message\n"}) {
        EXPECT_NE(required.out.find(line), std::string::npos) << line << " in\n" << required.out;
    }
    auto reference = run_suite({"--runtime", runtime.path(), "--reference"});
    EXPECT_EQ(reference.how_it_ended(), "exit status 1");
    for (const char *line : {"FAIL abort                      differs in exit status, stderr\n",
                             "FAIL arrays                     differs in exit status, stderr\n",
                             "FAIL greeter.crlf               differs in outcome\n",
                             "FAIL greeter.empty-input        differs in exit status, stderr\n",
                             "FAIL sumassert                  differs in exit status, stdout, stderr\n",
                             "expected exit status 72 (ours), got exit status 5"}) {
        EXPECT_NE(reference.out.find(line), std::string::npos) << line << " in\n" << reference.out;
    }
    // 20 and 5 make up the whole suite, so the five FAIL lines above are the full list of
    // failures.
    EXPECT_EQ(last_line(reference.out), "20 passed, 5 failed");
}

// Forms of its own ("<-1>", "\r\n") meet the required level and fail the reference,
// which names both.
TEST(OtherRuntime, OutputFormsOfItsOwnConformAndTheReferenceNamesThem) {
    Runtime runtime(all_three, "own-forms");
    // The line for intops is matched up to its line feed, so it names these two forms and nothing
    // more. The text looked for in storeload stops after the printint form and leaves the rest of
    // that line open.
    const std::string forms =
        "printint writes -1 as \"<-1>\" (ours \"-1\"), println ends lines with \"\\r\\n\" (ours \"\\n\")";
    auto required = run_suite({"--runtime", runtime.path(), "intops", "storeload"});
    EXPECT_EQ(required.how_it_ended(), "exit status 0") << required.out;
    EXPECT_NE(required.out.find("PASS intops     conforms; reference differs: " + forms + "\n"),
              std::string::npos)
        << required.out;
    EXPECT_NE(
        required.out.find("PASS storeload  conforms; reference differs: printint writes -1 as \"<-1>\""),
        std::string::npos)
        << required.out;

    // As with any failure, the first difference gets the full block and the second a single "also"
    // line.
    auto reference = run_suite({"--runtime", runtime.path(), "--reference", "intops"});
    EXPECT_EQ(reference.how_it_ended(), "exit status 1");
    for (const char *part :
         {"FAIL intops  differs in stdout\n", "  stdout differs:\n    printint writes -1 as",
          "  also stdout: println ends lines with \"\\r\\n\" (ours \"\\n\")\n"})
        EXPECT_NE(reference.out.find(part), std::string::npos) << part << " in\n" << reference.out;
}

TEST(OtherRuntime, FaultyVariantsFail) {
    // A runtime may choose its own form but has to keep to it, so a line end that changes midway
    // fails where a constant "\r\n" would conform. Unsigned printing turns -2147483648 into
    // 2147483648, which already differs at byte 0 where the minus sign belongs, and -375 into
    // 4294966921, that is 4294967296 less 375. For abort, status 0 breaks the required failure;
    // stdout and message depart from the reference alone and are named apart.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"abort-exits-0",
         {"FAIL sumassert                  differs in exit status; reference also differs: stdout, message\n",
          "expected a failure (an exit status other than 0, or a signal), got exit status 0"}},
        {"printint-unsigned",
         {"FAIL intops                     differs in stdout\n",
          "    no single form of printint and println explains byte 0 of stdout\n",
          "    > 1 \"2147483648   2147483647   4294966921   "}},
        {"line-end-changes",
         {"FAIL intops                     differs in stdout\n",
          "    no single form of printint and println explains byte 158 of stdout\n"}},
        {"readline-fixed-buffer", {"FAIL greeter.long-line          differs in stdout, trace\n"}},
        {"readline-trims", {"FAIL greeter.punctuation        differs in stdout, trace\n"}},
        {"readline-chops-last-byte",
         {"FAIL greeter.no-final-line-end  differs in stdout, trace\n",
          "> 1 \"What's your name? Hello, ab!\\n\""}},
    };
    for (const auto &[variant, parts] : cases) {
        Runtime runtime(all_three, variant);
        auto result = run_suite({"--runtime", runtime.path()});
        EXPECT_EQ(result.how_it_ended(), "exit status 1") << variant;
        // The runs are judged at the required level, where the independent runtime's own choices
        // pass, so the one failure comes from the fault of the variant.
        EXPECT_EQ(last_line(result.out), "24 passed, 1 failed") << variant << ": only its own fault fails";
        for (const auto &part : parts)
            EXPECT_NE(result.out.find(part), std::string::npos) << part << " in\n" << result.out;
    }
}

TEST(OtherRuntime, ALibraryThatCannotServeStopsTheRunWithOneLine) {
    Runtime missing_operation(all_three, "missing-operation"), wrong_soname(all_three, "wrong-soname");
    Runtime not_elf({}), empty({}), unversioned({}), fifo({}), endless({});
    qel::write_file(fs::path(not_elf.path()) / "libtty.so.1", "not a library\n");
    fs::copy_file(independent / "libtty.so.1", fs::path(unversioned.path()) / "libtty.so");
    // Opening a FIFO for reading waits until something opens it for writing, so a runner that
    // opened the file before looking at its kind would hang here.
    ASSERT_EQ(mkfifo((fs::path(fifo.path()) / "libqelrt.so.1").c_str(), 0600), 0);
    // The link has a name the programs load, so the runner considers it, but reading /dev/zero
    // never comes to an end.
    fs::create_symlink("/dev/zero", fs::path(endless.path()) / "libqelrt.so.1");
    // Each message is joined to the directory's path: one that starts with a slash goes on to name
    // a file in it, one that starts with a space speaks of the directory itself.
    std::vector<std::pair<std::string, std::string>> cases = {
        {missing_operation.path(), "/libtext.so.1 does not define char_chr (called by strings)"},
        {wrong_soname.path(), "/libtty.so.1 has the SONAME libtty.so.2, the programs need libtty.so.1"},
        {not_elf.path(), "/libtty.so.1 is not an ELF file"},
        {empty.path(), " holds none of libqelrt.so.1, libtty.so.1 or libtext.so.1"},
        {unversioned.path(),
         " holds none of libqelrt.so.1, libtty.so.1 or libtext.so.1 (it holds libtty.so)"},
    };
    // A deque adds at its end without moving what it holds, so Runtime needs no move or copy, and
    // the directories last until the loop over the cases has run.
    std::deque<Runtime> crafted_runtimes;
    for (const auto &[patch, message] : crafted_elf::cases) {
        // The library is read afresh for each patch, so every case has its own fault and no other.
        std::string library = qel::read_file(independent / "libqelrt.so.1");
        patch(library);
        const Runtime &runtime = crafted_runtimes.emplace_back(std::vector<std::string>{});
        qel::write_file(fs::path(runtime.path()) / "libqelrt.so.1", library);
        cases.emplace_back(runtime.path(), "/libqelrt.so.1 " + message);
    }
    // A symbol the library keeps to itself defines nothing for the programs.
    for (unsigned char visibility : {STV_HIDDEN, STV_PROTECTED}) {
        std::string library = qel::read_file(fs::path(QEL_LIBRARY_DIR) / "libtext.so.1");
        // The name stays in the symbol table and only its visibility changes, so finding char_chr
        // by name is not enough to say that the library defines it. The message is the same as for
        // a library without it.
        crafted_elf::set_visibility(library, "char_chr", visibility);
        const Runtime &runtime = crafted_runtimes.emplace_back(std::vector<std::string>{});
        qel::write_file(fs::path(runtime.path()) / "libtext.so.1", library);
        cases.emplace_back(runtime.path(), "/libtext.so.1 does not define char_chr (called by strings)");
    }
    for (const auto &[dir, message] : cases) {
        auto result = run_suite({"--runtime", dir});
        EXPECT_EQ(result.how_it_ended(), "exit status 2") << message;
        EXPECT_EQ(result.out, "") << "nothing ran: " << message;
        // Comparing all of stderr holds the runner to one line, with no second complaint and no
        // usage text after it.
        EXPECT_EQ(result.err, "qelsuite: --runtime: " + dir + message + "\n");
    }
    // Files that never end are refused, not read.
    const std::vector<std::pair<std::string, std::string>> unreadable = {
        {fifo.path(), "a FIFO"}, {endless.path(), "a character device"}};
    for (const auto &[dir, kind] : unreadable) {
        auto result = run_suite({"--runtime", dir});
        EXPECT_EQ(result.how_it_ended(), "exit status 2") << kind;
        // The path stands inside this message and not at its start, so these cases cannot share
        // the list above.
        EXPECT_EQ(result.err,
                  "qelsuite: --runtime: cannot read " + dir + "/libqelrt.so.1: it is " + kind + "\n");
    }
}

TEST(OtherRuntime, ADirectoryTheDynamicLinkerWouldMisreadIsRefusedByName) {
    // In LD_LIBRARY_PATH the dynamic linker splits at a colon or semicolon and replaces $ORIGIN by
    // the program's directory, so such a path would lead it elsewhere. A name with a line feed
    // would also break up the runner's one-line messages.
    for (const char *name : {"a:b", "a;b", "a\nb", "$ORIGIN"}) {
        qel::TemporaryDirectory parent{"runtime"};
        fs::path dir = parent.path() / name;
        fs::create_directory(dir);
        // The library itself is good, so the directory's name is the one reason left to refuse it.
        fs::copy_file(independent / "libqelrt.so.1", dir / "libqelrt.so.1");
        auto result = run_suite({"--runtime", dir.string()});
        EXPECT_EQ(result.how_it_ended(), "exit status 2") << name;
        EXPECT_TRUE(result.err.starts_with("qelsuite: --runtime: \"")) << result.err;
        EXPECT_NE(result.err.find(" cannot be used: its name holds "), std::string::npos) << result.err;
        // For the name "a\nb" this holds only if the message shows the line feed in some other
        // form than the raw byte.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << "one line: " << result.err;
    }
}

// A library under another name than its SONAME is not loaded: the runtime line says so,
// and --strict, which takes none of ours, refuses the directory.
TEST(OtherRuntime, StrictTakesNoneOfOursAndNamesLookAlikes) {
    Runtime unversioned({"libqelrt.so.1"}), full({"libqelrt.so.1", "libtty.so.1", "libtext.so.1"});
    fs::copy_file(independent / "libtty.so.1", fs::path(unversioned.path()) / "libtty.so");
    fs::copy_file(independent / "libtty.so.1", fs::path(unversioned.path()) / "libtty.so.2");
    // This look-alike lies beside a proper libtty.so.1, and the runtime line expected for this
    // directory does not mention it.
    fs::copy_file(independent / "libtty.so.1", fs::path(full.path()) / "libtty.so");
    const std::string lacking = "qelsuite: --runtime: " + unversioned.path() +
                                " lacks libtty.so.1 and libtext.so.1, which the programs need (--strict "
                                "takes none of ours); it holds libtty.so and libtty.so.2\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string first_line;  // of stdout; of stderr when the run is refused
        const char *ended;
    };
    // --strict asks for the libraries that the chosen programs need. The whole suite needs all
    // three and is refused; minusone alone needs just libqelrt.so.1, so the same directory is
    // accepted, though the line still calls the other two ours.
    const Case cases[] = {
        {{"--runtime", unversioned.path()},
         "runtime: libqelrt from " + unversioned.path() + ", libtty and libtext ours; " + unversioned.path() +
             " also holds libtty.so and libtty.so.2, not named as the programs load them",
         "exit status 0"},
        {{"--strict", "--runtime", unversioned.path()}, lacking, "exit status 2"},
        {{"--strict", "--runtime", unversioned.path(), "minusone"},
         "runtime: libqelrt from " + unversioned.path() + ", libtty and libtext ours; " + unversioned.path() +
             " also holds libtty.so and libtty.so.2, not named as the programs load them",
         "exit status 0"},
        {{"--strict", "--runtime", full.path()},
         "runtime: libqelrt, libtty and libtext from " + full.path(),
         "exit status 0"},
        {{"--strict"}, "qelsuite: --strict needs --runtime DIR; try 'qelsuite --help'\n", "exit status 2"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(testing::PrintToString(each.arguments));
        auto result = run_suite(each.arguments);
        EXPECT_EQ(result.how_it_ended(), each.ended) << result.out << result.err;
        if (std::string(each.ended) == "exit status 2") {
            EXPECT_EQ(result.out, "");
            // The expected text ends with its line feed, so comparing its length from the start
            // checks the whole first line of stderr. For a run that goes ahead, first_line leaves
            // the line feed off.
            EXPECT_EQ(result.err.substr(0, each.first_line.size()), each.first_line);
        } else {
            EXPECT_EQ(first_line(result.out), each.first_line);
        }
    }
}

TEST(OtherRuntime, NothingOfTheShellChangesWhatIsLoaded) {
    // The variable points at the independent runtime, which fails five programs at the reference
    // level. All 25 passing therefore shows that our libraries were loaded.
    auto result = run_suite({"--reference"}, {{"LD_LIBRARY_PATH", independent.string()}});
    EXPECT_EQ(
        first_line(result.out),
        "runtime: libqelrt, libtty and libtext ours (LD_LIBRARY_PATH of the environment not passed on)");
    EXPECT_EQ(last_line(result.out), "25 passed, 0 failed") << result.out;
}

TEST(OtherRuntime, AProgramThatWouldLoadALibraryFromElsewhereStopsTheRun) {
    qel::TemporaryDirectory tree{"programs"};
    // The copied program looks for its libraries in the lib directory of its own tree. That
    // directory is still empty for the first run, so nothing is found.
    fs::create_directories(tree.path() / "libexec/qelsuite");
    fs::create_directories(tree.path() / "lib");
    fs::copy_file(fs::path(QEL_PROGRAM_DIR) / "minusone", tree.path() / "libexec/qelsuite/minusone");
    std::string programs = (tree.path() / "libexec/qelsuite").string();

    auto none = run_suite({"--programs", programs, "minusone"});
    EXPECT_EQ(none.how_it_ended(), "exit status 2");
    EXPECT_EQ(none.err, "qelsuite: minusone: the dynamic linker finds no libqelrt.so.1\n");
    EXPECT_EQ(none.out, "");

    // This is a copy of our own library, so its content is right. The run is refused for the place
    // it would be loaded from.
    fs::copy_file(fs::path(QEL_LIBRARY_DIR) / "libqelrt.so.1", tree.path() / "lib/libqelrt.so.1");
    auto elsewhere = run_suite({"--programs", programs, "minusone"});
    EXPECT_EQ(elsewhere.how_it_ended(), "exit status 2");
    EXPECT_TRUE(elsewhere.err.starts_with("qelsuite: minusone would load libqelrt.so.1 from " +
                                          (tree.path() / "lib/libqelrt.so.1").string() + ", not from "))
        << elsewhere.err;
}

// The dynamic linker is asked while the earlier programs run; when a later program fails
// the question, the suite still stops with one line and reports none of them.
TEST(OtherRuntime, ALaterProgramThatWouldNotLoadStopsTheRunWithNothingReported) {
    qel::TemporaryDirectory tree{"programs"};
    fs::path programs = tree.path() / "libexec/qelsuite";
    fs::create_directories(programs);
    // Linked in place, abort finds our libraries; copied where no library lies, minusone does not.
    fs::create_symlink(fs::path(QEL_PROGRAM_DIR) / "abort", programs / "abort");
    fs::copy_file(fs::path(QEL_PROGRAM_DIR) / "minusone", programs / "minusone");
    // With one job and with four the programs and the linker's answers can come in a different
    // order; the outcome has to be the same.
    for (const char *jobs : {"1", "4"}) {
        auto result = run_suite({"--programs", programs.string(), "-j", jobs, "abort", "minusone"});
        EXPECT_EQ(result.how_it_ended(), "exit status 2") << jobs;
        EXPECT_EQ(result.err, "qelsuite: minusone: the dynamic linker finds no libqelrt.so.1\n") << jobs;
        // abort is named first and could run and pass, yet no line for it may appear, so results
        // cannot be printed before every program has been cleared.
        EXPECT_EQ(result.out, "") << jobs;
    }
}

}  // namespace
