// Running the suite against another runtime: the independent runtime of the fixtures,
// alone and mixed with ours, its broken variants, and programs that would load a
// library from elsewhere than the runner says.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>

#include "crafted_elf.h"
#include "elf_file.h"
#include "file_bytes.h"
#include "launch.h"
#include "library_note.h"
#include "process.h"
#include "temporary_directory.h"

namespace fs = std::filesystem;

namespace {

// Both directories are given at build time. The tests copy libraries out of them, or name this one
// outright as a runtime, and make their changes in temporary copies, so the tests share no state
// through them.
const fs::path independent = QEL_INDEPENDENT_RUNTIME_DIR;
// Holds one directory for each variant, named "independent-" and the variant's name, for example
// independent-own-forms. The Runtime class adds that prefix itself; a test that copies from here
// directly has to spell it out.
const fs::path variants = QEL_INDEPENDENT_VARIANTS_DIR;

// Runs the suite to its end and hands back how it ended with both its streams. The limit of 120 s
// covers a run of the whole suite; a runner that blocks shows up as a wrong ending in the test
// rather than stopping the tests.
qel::ProcessResult run_suite(std::vector<std::string> arguments, Environment environment = {}) {
    return launch(QEL_RUNNER, std::move(arguments),
                  {.environment = std::move(environment), .timeout = std::chrono::seconds(120)});
}

// Without a line end, find gives npos and substr takes the whole text, so empty output gives an
// empty line and the comparison fails with a readable message instead of an exception.
std::string first_line(const std::string &text) { return text.substr(0, text.find('\n')); }

// Takes for granted that the text ends with a line end, and drops its last character unseen.
// "a\nb\n" becomes "a\nb", whose last line end is at 1, so the answer is "b". With one line alone
// rfind gives npos, and npos + 1 is 0, which takes it whole. Empty text stays empty, as size() - 1
// wraps round to npos.
std::string last_line(const std::string &text) {
    std::string trimmed = text.substr(0, text.size() - 1);
    return trimmed.substr(trimmed.rfind('\n') + 1);
}

// A directory holding the named libraries of the independent runtime, and of a variant.
class Runtime {
  public:
    // The named libraries go in first and the variant's files over them, so the variant's build
    // wins where both have a name; the other order would put the sound library back. Each file of
    // the variant is copied, also one that is not among the names. An empty list gives an empty
    // directory for the test to fill itself. A copy that fails throws and ends the test.
    Runtime(const std::vector<std::string> &libraries, const std::string &variant = "") {
        for (const auto &library : libraries) fs::copy_file(independent / library, dir_.path() / library);
        if (!variant.empty()) {
            // The variant's directory is walked rather than asked for certain names, so a variant
            // may replace one library or several without this class knowing which.
            for (const auto &entry : fs::directory_iterator(variants / ("independent-" + variant)))
                fs::copy_file(entry.path(), dir_.path() / entry.path().filename(),
                              fs::copy_options::overwrite_existing);
        }
    }
    // The path is good only while this object lives, because the directory goes with dir_. Tests
    // therefore keep the Runtime in a variable until the last run that uses it.
    std::string path() const { return dir_.path().string(); }

  private:
    qel::TemporaryDirectory dir_{"runtime"};
};

// The names are the SONAMEs the programs ask for. A library under another file name, such as
// libtty.so, is not taken for one of them.
const std::vector<std::string> all_three = {"libqelrt.so.1", "libtty.so.1", "libtext.so.1"};

TEST(OtherRuntime, EveryMixWithOursConformsAndSaysWhereEachLibraryComesFrom) {
    // The seven rows are the non-empty subsets of three libraries (2 * 2 * 2 - 1). DIR stands for
    // the runtime's path, known only once the directory is made. The clause about strings read
    // safely belongs to the rows where libqelrt is ours and libtty or libtext is not; with
    // libqelrt from DIR it is absent.
    const std::vector<std::pair<std::vector<std::string>, std::string>> mixes = {
        {{"libqelrt.so.1"}, "libqelrt from DIR, libtty and libtext ours"},
        {{"libtty.so.1"},
         "libtty from DIR, libqelrt and libtext ours; strings of libtty from DIR are read safely before use"},
        {{"libtext.so.1"},
         "libtext from DIR, libqelrt and libtty ours; strings of libtext from DIR are read safely before "
         "use"},
        {{"libqelrt.so.1", "libtty.so.1"}, "libqelrt and libtty from DIR, libtext ours"},
        {{"libqelrt.so.1", "libtext.so.1"}, "libqelrt and libtext from DIR, libtty ours"},
        {{"libtty.so.1", "libtext.so.1"},
         "libtty and libtext from DIR, libqelrt ours; strings of libtty and libtext from DIR are read safely "
         "before use"},
        {all_three, "libqelrt, libtty and libtext from DIR"},
    };
    for (const auto &[libraries, description] : mixes) {
        Runtime runtime(libraries);
        auto result = run_suite({"--runtime", runtime.path(), "-j", "2"});
        std::string expected_line = description;
        // A description may name DIR twice, once for the libraries and once for the strings, so
        // the replacement goes on until none is left. Each pass searches from the start, which
        // needs a path that does not itself contain DIR.
        for (auto at = expected_line.find("DIR"); at != std::string::npos; at = expected_line.find("DIR"))
            expected_line.replace(at, 3, runtime.path());
        EXPECT_EQ(first_line(result.out), "runtime: " + expected_line);
        EXPECT_EQ(result.how_it_ended(), "exit status 0") << result.out;
        // With no program named the suite runs all of its cases, 25 here. The same total stands
        // behind the other counts in these tests, 20 + 5 and 24 + 1, so a case added to the suite
        // changes them together.
        EXPECT_EQ(last_line(result.out), "25 passed, 0 failed") << description;
    }
}

// --reference-runtime: the reference level is what another runtime's runs did, so the
// same runtime on both sides passes every case where ours would differ, and a faulty
// variant fails where it parts from it, with both traces side by side.
TEST(OtherRuntime, TheReferenceLevelCanBeAnotherRuntimesRuns) {
    // With one runtime on both sides nothing can differ, so neither a failure nor a "reference
    // differs" remark may appear. Against our own runs the same libraries do differ in several
    // cases, which shows that the reference really was replaced.
    auto same = run_suite({"--runtime", independent.string(), "--reference-runtime", independent.string()});
    EXPECT_EQ(same.how_it_ended(), "exit status 0") << same.out;
    EXPECT_NE(same.out.find("\nreference runtime: libqelrt, libtty and libtext from " + independent.string() +
                            "\n"),
              std::string::npos)
        << same.out;
    EXPECT_EQ(last_line(same.out), "25 passed, 0 failed");
    EXPECT_EQ(same.out.find("reference differs"), std::string::npos) << same.out;

    // Only libqelrt is taken, in its faulty build; libtty and libtext are ours. The fault is in
    // the remainder: 5 = (-2) * (-2) + 1 leaves 1 when the quotient is cut toward zero, while the
    // variant gives the remainder the divisor's sign, 5 = (-3) * (-2) - 1, and so returns -1.
    Runtime faulty({"libqelrt.so.1"}, "remainder-divisor-sign");
    auto differs =
        run_suite({"--runtime", faulty.path(), "--reference-runtime", independent.string(), "intops"});
    EXPECT_EQ(differs.how_it_ended(), "exit status 1") << differs.out;
    for (const char *part :
         {"FAIL intops  qel_imod(5, -2) returned -1, expected 1; differs in stdout\n", "  traces:\n",
          "    qel_imod(5, -2) = -1                    | qel_imod(5, -2) = 1\n"})
        EXPECT_NE(differs.out.find(part), std::string::npos) << part << " in\n" << differs.out;

    // Here our libraries are the ones judged, as no --runtime is given. The independent runtime
    // ends arrays with status 3 and ours with 70, so ours fails and the message names the
    // reference runtime as the source of the 3.
    auto ours = run_suite({"--reference-runtime", independent.string(), "arrays"});
    EXPECT_EQ(ours.how_it_ended(), "exit status 1") << ours.out;
    EXPECT_NE(ours.out.find("    expected exit status 3 (reference runtime), got exit status 70\n"),
              std::string::npos)
        << ours.out;
}

// A copy of our own libtty in DIR carries our mark: only the other library's strings
// are someone else's.
TEST(OtherRuntime, OnlyALibraryWithoutOurMarkHasItsStringsReadSafely) {
    // The directory ends up with two libraries, the independent libtext and our own libtty. Both
    // are reported as coming from it, but the clause about strings may name libtext alone.
    Runtime runtime({"libtext.so.1"});
    fs::copy_file(fs::path(QEL_LIBRARY_DIR) / "libtty.so.1", fs::path(runtime.path()) / "libtty.so.1");
    // Only the runtime line is looked at, so one small program is enough to get it printed.
    auto result = run_suite({"--runtime", runtime.path(), "minusone"});
    EXPECT_EQ(first_line(result.out), "runtime: libtty and libtext from " + runtime.path() +
                                          ", libqelrt ours; strings of libtext from " + runtime.path() +
                                          " are read safely before use");
}

// The mark is a note of our libraries' own, found in their note segments; a note segment
// that leads past its end ends the reading of notes, not of the library.
TEST(ElfNotes, OurLibrariesCarryTheMarkAndABrokenNoteIsNoRefusal) {
    // Kept as a string that can be written to: it is parsed as built first, then its notes are
    // broken in place and the same bytes are parsed again.
    std::string ours = qel::read_file(fs::path(QEL_LIBRARY_DIR) / "libtty.so.1");
    EXPECT_TRUE(qel::parse_elf(ours, "ours").carries_note(qel_note_name, qel_note_type));
    EXPECT_FALSE(qel::read_elf(independent / "libtty.so.1").carries_note(qel_note_name, qel_note_type));
    // The pointer leads into the string's own bytes, so a write through it patches the image that
    // is parsed later. It holds only as long as the string is not resized or reassigned.
    auto *header = crafted_elf::at<Elf64_Ehdr>(ours, 0);
    for (int i = 0; i < header->e_phnum; ++i) {
        auto *segment = crafted_elf::at<Elf64_Phdr>(ours, header->e_phoff + i * sizeof(Elf64_Phdr));
        // A note begins with the length of its name. The value 0x7fffffff makes the name reach far
        // beyond its segment, so the reader has to stop there. All note segments are broken, not
        // just the first, so the mark cannot be found in another one.
        if (segment->p_type == PT_NOTE) *crafted_elf::at<std::uint32_t>(ours, segment->p_offset) = 0x7fffffff;
    }
    qel::ElfFile broken = qel::parse_elf(ours, "broken");
    // The SONAME comes from the dynamic section, which was not touched. That it is still read
    // shows that the broken note ended only the reading of notes.
    EXPECT_EQ(broken.soname, "libtty.so.1");
    EXPECT_FALSE(broken.carries_note(qel_note_name, qel_note_type));
}

// Every refusal of the reader, each at the edge where it starts: one byte fewer, or one
// field one past what the file holds, than a file it reads.
TEST(ElfReader, RefusesEachBrokenFileAtItsEdge) {
    using crafted_elf::at;
    // Stays as read; each case works on a copy, so that one patch cannot hide or cause the refusal
    // expected of the next.
    const std::string ours = qel::read_file(fs::path(QEL_LIBRARY_DIR) / "libtty.so.1");
    auto header = [](std::string &l) { return at<Elf64_Ehdr>(l, 0); };
    // Follows the dynamic section's sh_link to the header of its string table and gives that
    // table's size. Offsets run from 0 to size - 1, so the size itself is the first offset outside
    // the table.
    auto string_table_size = [&](std::string &l) {
        Elf64_Shdr *dynamic = crafted_elf::section_of_type(l, SHT_DYNAMIC);
        return at<Elf64_Shdr>(l, header(l)->e_shoff + dynamic->sh_link * sizeof(Elf64_Shdr))->sh_size;
    };
    // The loop has no bound of its own: it relies on the library having a DT_SONAME entry, which
    // our libtty has. It must be called before a patch that breaks the section headers it goes
    // through.
    auto soname_entry = [](std::string &l) {
        Elf64_Shdr *dynamic = crafted_elf::section_of_type(l, SHT_DYNAMIC);
        for (std::uint64_t i = 0;; ++i) {
            auto *entry = at<Elf64_Dyn>(l, dynamic->sh_offset + i * sizeof(Elf64_Dyn));
            if (entry->d_tag == DT_SONAME) return entry;
        }
    };
    // Turns the first program header into an interpreter segment, whatever it was before, and
    // leaves it to the caller to say which bytes it covers. No header is added, so the table and
    // the file keep their sizes.
    auto interpreter = [](std::string &l) {
        auto *segment = at<Elf64_Phdr>(l, at<Elf64_Ehdr>(l, 0)->e_phoff);
        segment->p_type = PT_INTERP;
        return segment;
    };
    // The file is made wrong by the least that matters. An ELF identification has 16 bytes: 15 are
    // no ELF file, while 16 are one that is cut short, as are 63 of the 64 bytes of a 64-bit
    // header. Section indexes end at e_shnum - 1, so a link equal to e_shnum is one too far, and
    // the moved program header table ends one byte past the file. The section header table's last
    // byte is cut off in the same way.
    const std::vector<std::pair<std::function<void(std::string &)>, std::string>> cases = {
        {[](std::string &l) { l.clear(); }, "is not an ELF file"},
        {[](std::string &l) { l.resize(EI_NIDENT - 1); }, "is not an ELF file"},
        {[](std::string &l) { l.resize(EI_NIDENT); }, "is cut short"},
        {[](std::string &l) { l.resize(sizeof(Elf64_Ehdr) - 1); }, "is cut short"},
        {[](std::string &l) { l[SELFMAG - 1] = 'G'; }, "is not an ELF file"},
        {[](std::string &l) { l[EI_DATA] = ELFDATA2MSB; }, "is not a little-endian ELF file"},
        {[](std::string &l) { l[EI_DATA] = ELFDATANONE; }, "is not a little-endian ELF file"},
        {[](std::string &l) { l[EI_CLASS] = ELFCLASSNONE; }, "is neither a 32-bit nor a 64-bit ELF file"},
        {[](std::string &l) { l[EI_CLASS] = ELFCLASS64 + 1; }, "is neither a 32-bit nor a 64-bit ELF file"},
        {[&](std::string &l) { ++header(l)->e_shentsize; }, "has a broken section header table"},
        {[&](std::string &l) { l.resize(header(l)->e_shoff + header(l)->e_shnum * sizeof(Elf64_Shdr) - 1); },
         "has a broken section header table"},
        {[&](std::string &l) { ++header(l)->e_phentsize; }, "has a broken program header table"},
        {[&](std::string &l) { header(l)->e_phoff = l.size() - header(l)->e_phnum * sizeof(Elf64_Phdr) + 1; },
         "has a broken program header table"},
        {[&](std::string &l) { crafted_elf::section_of_type(l, SHT_DYNSYM)->sh_link = header(l)->e_shnum; },
         "has a broken symbol table"},
        {[&](std::string &l) { crafted_elf::section_of_type(l, SHT_DYNAMIC)->sh_link = header(l)->e_shnum; },
         "has a broken dynamic section"},
        {[&](std::string &l) { soname_entry(l)->d_un.d_val = string_table_size(l); },
         "has a broken string table"},
        {[&](std::string &l) {
             // The segment starts 8 bytes before the end of the file and claims 9, so it reaches
             // one byte past the end. The accepting test below has a segment that stops exactly
             // there.
             auto *segment = interpreter(l);
             segment->p_offset = l.size() - 8;
             segment->p_filesz = 9;
         },
         "has a broken interpreter"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Several cases share a message, so the number is needed to tell which of them failed.
        SCOPED_TRACE("case " + std::to_string(i) + ": " + cases[i].second);
        std::string library = ours;
        cases[i].first(library);
        try {
            qel::parse_elf(library, "lib");
            // Reached only when parse_elf returned, that is, when it took a file it should refuse.
            // An exception of another type is not caught here and fails the test by itself.
            ADD_FAILURE() << "read";
        } catch (const qel::ElfError &error) {
            // The reader puts the name it was given before its reason, as in "lib is cut short".
            // The comparison is exact, so a refusal for another reason than the one meant does not
            // pass.
            EXPECT_EQ(std::string(error.what()), "lib " + cases[i].second);
        }
    }
}

// What the reader takes from a file, at the same edges from the other side.
TEST(ElfReader, ReadsWhatTheDynamicLinkerReadsUpToEachEdge) {
    using crafted_elf::at;
    const std::string ours = qel::read_file(fs::path(QEL_LIBRARY_DIR) / "libtty.so.1");
    qel::ElfFile whole = qel::parse_elf(ours, "ours");
    EXPECT_TRUE(whole.shared_object);
    EXPECT_EQ(whole.bits, 64);
    EXPECT_EQ(whole.soname, "libtty.so.1");
    EXPECT_TRUE(whole.interpreter.empty());
    EXPECT_NE(std::find(whole.needed.begin(), whole.needed.end(), "libqelrt.so.1"), whole.needed.end());
    // libtty calls qel_alloc and leaves it to another library, so it has to be in the undefined
    // set and, as checked below, not in the defined one. A check of what a mix of libraries lacks
    // needs the two kept apart.
    EXPECT_TRUE(whole.undefined.count("qel_alloc"));
    EXPECT_TRUE(whole.defined.count("printint"));
    EXPECT_FALSE(whole.defined.count("qel_alloc"));

    // A weak reference may stay undefined, so it is none the library takes from others;
    // a local symbol is neither taken nor given.
    std::string weak = ours;
    // Only the binding is changed: the same reference, no longer strong, must drop out of the set
    // of symbols others have to supply.
    crafted_elf::set_binding(weak, "qel_alloc", STB_WEAK);
    EXPECT_FALSE(qel::parse_elf(weak, "weak").undefined.count("qel_alloc"));
    std::string local = ours;
    crafted_elf::set_binding(local, "printint", STB_LOCAL);
    EXPECT_FALSE(qel::parse_elf(local, "local").defined.count("printint"));
    std::string weak_definition = ours;
    crafted_elf::set_binding(weak_definition, "printint", STB_WEAK);
    // Weak works differently on the two sides: a weak reference asks for nothing, but a weak
    // definition still serves other libraries, so printint must stay in the defined set.
    EXPECT_TRUE(qel::parse_elf(weak_definition, "weak").defined.count("printint"));

    // The header alone, exactly the file, of either class.
    std::string bare = ours.substr(0, sizeof(Elf64_Ehdr));
    // The copy is cut after the header, so the table offsets still in it lead past its end. With
    // both counts at 0 there are no tables to follow, and a file of exactly 64 bytes has to be
    // read.
    at<Elf64_Ehdr>(bare, 0)->e_phnum = 0;
    at<Elf64_Ehdr>(bare, 0)->e_shnum = 0;
    qel::ElfFile header_only = qel::parse_elf(bare, "bare");
    EXPECT_TRUE(header_only.shared_object);
    EXPECT_TRUE(header_only.soname.empty());
    // This file has the 32-bit class and the x86-64 machine number. The reader takes it and
    // reports both facts; the runner later refuses such a file as a runtime library, because there
    // the class has to match the programs as well.
    qel::ElfFile x32 = qel::parse_elf(crafted_elf::bare_32_bit_library(EM_X86_64), "x32");
    EXPECT_EQ(x32.bits, 32);
    EXPECT_EQ(x32.machine, EM_X86_64);
    EXPECT_TRUE(x32.shared_object);
    EXPECT_TRUE(x32.runs_here()) << "the machine decides, not the class";
    // The class is the byte right after the four bytes of the magic, so five bytes are enough to
    // answer.
    EXPECT_EQ(qel::elf_class_bits(std::string(ELFMAG) + char(ELFCLASS32)), 32);
    EXPECT_EQ(qel::elf_class_bits(std::string(ELFMAG) + char(ELFCLASS64)), 64);
    // With the magic alone there is no class byte to look at, and the answer is 0 rather than a
    // read past the end.
    EXPECT_EQ(qel::elf_class_bits(ELFMAG), 0);

    // An interpreter that ends exactly at the file's end; a name at the last byte of its table.
    std::string program = ours;
    auto *segment = at<Elf64_Phdr>(program, at<Elf64_Ehdr>(program, 0)->e_phoff);
    segment->p_type = PT_INTERP;
    // Offset size - 4 and length 4 end exactly at the file's end, the last place where an
    // interpreter may lie. One byte more is refused in the test above.
    segment->p_offset = program.size() - 4;
    segment->p_filesz = 4;
    // The length 4 is given so that the string keeps its closing NUL; made from the literal alone
    // it would stop at three characters. The NUL counts in p_filesz but must not show up in the
    // name that is read.
    program.replace(program.size() - 4, 4, std::string("/ld\0", 4));
    qel::ElfFile interpreted = qel::parse_elf(program, "program");
    EXPECT_EQ(interpreted.interpreter, "/ld");
    // The type in the header is still that of a shared object, so the interpreter alone decides
    // here. The check after it is the reverse: no interpreter, but a type that says executable.
    EXPECT_FALSE(interpreted.shared_object) << "a file with an interpreter is a program";
    std::string executable = ours;
    at<Elf64_Ehdr>(executable, 0)->e_type = ET_EXEC;
    EXPECT_FALSE(qel::parse_elf(executable, "executable").shared_object);
}

// Our libtty's note segment ends with our mark, exactly where the segment does.  Each row moves one edge of
// the reading of notes.
TEST(ElfNotes, TheMarkIsReadUpToEachEdgeOfItsSegment) {
    using crafted_elf::at;
    const std::string ours = qel::read_file(fs::path(QEL_LIBRARY_DIR) / "libtty.so.1");
    // Gives the first note segment and has no bound, so it relies on the library having one. The
    // rows also rely on the mark lying in that first segment, since they patch no other.
    auto note_segment = [](std::string &l) {
        auto *header = at<Elf64_Ehdr>(l, 0);
        for (int i = 0;; ++i) {
            auto *segment = at<Elf64_Phdr>(l, header->e_phoff + i * sizeof(Elf64_Phdr));
            if (segment->p_type == PT_NOTE) return segment;
        }
    };
    // Where the mark's header lies in its segment (after the build id's note).
    auto mark_at = [&](std::string &l) {
        // The name is searched for as bytes within the segment's present size, so this has to be
        // asked while the segment is still long enough to hold the name.
        auto *segment = note_segment(l);
        std::string_view notes(l.data() + segment->p_offset, segment->p_filesz);
        // A note's header is three words of 4 bytes (name size, descriptor size, type) and stands
        // right before the name, hence the 12. sizeof takes the whole array, so qel_note_name has
        // to stay an array: for a pointer it would give the pointer's size.
        return notes.find(std::string_view(qel_note_name, sizeof qel_note_name)) - 12;
    };
    // Gives the mark's header as words: [0] is the size of the name, [1] the size of the
    // descriptor and [2] the type. The rows change the first two and leave the type, which is
    // still what the note is looked up by.
    auto mark = [&](std::string &l) { return at<std::uint32_t>(l, note_segment(l)->p_offset + mark_at(l)); };
    struct Case {
        const char *what;
        // Changes a fresh copy of the library before it is parsed; the row for the library as
        // built changes nothing and shows that the mark is found at all.
        std::function<void(std::string &)> patch;
        std::string name;  // the mark's, as read
        bool carried;
    };
    // The last descriptor is followed by three bytes of padding up to the next multiple of 4.
    // Taking 3 off the segment loses only padding and the mark is still read; taking 4 off also
    // cuts the descriptor's last byte, and the note no longer counts.
    const Case cases[] = {
        {"as built", [](std::string &) {}, qel_note_name, true},
        {"a segment whose last note's descriptor is cut within its alignment",
         [&](std::string &l) { note_segment(l)->p_filesz -= 3; }, qel_note_name, true},
        {"a segment that ends before the last note's descriptor does",
         [&](std::string &l) { note_segment(l)->p_filesz -= 4; }, qel_note_name, false},
        {"a last note that is a header alone, exactly at the segment's end",
         [&](std::string &l) {
             // Both sizes become 0, so the note is its 12-byte header and nothing more. The bytes
             // of the old name stay where they were, which is why mark_at can still find the place
             // afterwards.
             mark(l)[0] = 0;  // no name
             mark(l)[1] = 0;  // no descriptor
             // The segment now ends right after the header. The note is complete with an empty
             // name, so it is looked up with "" and has to be found.
             note_segment(l)->p_filesz = mark_at(l) + 12;
         },
         "", true},
        {"a segment one byte short of that header",
         [&](std::string &l) {
             mark(l)[0] = 0;
             mark(l)[1] = 0;
             // One byte less than the header needs: the type, its last word, is cut, so there is
             // no note to read and nothing may be found.
             note_segment(l)->p_filesz = mark_at(l) + 11;
         },
         "", false},
        {"notes read at 8-byte alignment, which misplaces the mark",
         [&](std::string &l) { note_segment(l)->p_align = 8; }, qel_note_name, false},
        {"a program's notes",
         [&](std::string &l) {
             // The first program header becomes an interpreter segment, which makes the file a
             // program to the reader. It covers one byte at offset 0, which is inside the file, so
             // the file is not refused as broken; the notes themselves are untouched, yet the mark
             // must not be reported.
             auto *segment = at<Elf64_Phdr>(l, at<Elf64_Ehdr>(l, 0)->e_phoff);
             segment->p_type = PT_INTERP;
             segment->p_offset = 0;
             segment->p_filesz = 1;
         },
         qel_note_name, false},
    };
    for (const Case &each : cases) {
        std::string library = ours;
        each.patch(library);
        EXPECT_EQ(qel::parse_elf(library, "lib").carries_note(each.name, qel_note_type), each.carried)
            << each.what;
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
        // The directory is filled by hand because the constructor would copy every library of the
        // variant. Here only those of the mix may come from it, and the rest have to be ours.
        Runtime runtime({});
        for (const auto &library : libraries)
            fs::copy_file(variants / "independent-own-strings" / library, fs::path(runtime.path()) / library);
        auto result = run_suite({"--runtime", runtime.path(), "-j", "2"});
        // The label gives the first library and whether there are more, so mixes that begin alike
        // share it. It serves the failure messages only.
        std::string mix = libraries.front() + (libraries.size() > 1 ? " and more" : "");
        EXPECT_EQ(result.how_it_ended(), "exit status 0") << mix << "\n" << result.out;
        EXPECT_TRUE(last_line(result.out).ends_with(" passed, 0 failed")) << mix << "\n" << result.out;
    }
}

TEST(OtherRuntime, AtTheReferenceLevelFailsExactlyWhereItsChoicesDiffer) {
    Runtime runtime(all_three);
    // Without --reference the independent runtime has to pass: its exit statuses and messages are
    // its own choice, and they are reported as a remark on a line that still says PASS.
    auto required = run_suite({"--runtime", runtime.path()});
    // The spaces belong to what is checked. The name column is as wide as the longest name that
    // ran plus two: greeter.no-final-line-end has 25 characters, so the text after it starts 27
    // characters after the name begins. A longer case name would shift all these lines.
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
    // The same runs are now held to what ours do, so the five remarks above become five failures,
    // and each line says what differed.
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
    // 20 + 5 is the full 25: no case outside the five named above may fail for another reason.
    EXPECT_EQ(last_line(reference.out), "20 passed, 5 failed");
}

// Forms of its own ("<-1>", "\r\n") meet the required level and fail the reference,
// which names both.
TEST(OtherRuntime, OutputFormsOfItsOwnConformAndTheReferenceNamesThem) {
    Runtime runtime(all_three, "own-forms");
    // The text is used for the remark on intops. The storeload line is compared only as far as the
    // form of -1, which leaves open what else that line says.
    const std::string forms =
        "printint writes -1 as \"<-1>\" (ours \"-1\"), println ends lines with \"\\r\\n\" (ours \"\\n\")";
    // The reports go to a directory of their own, so the runtime's directory holds libraries and
    // nothing else.
    qel::TemporaryDirectory reports{"reports"};
    fs::path junit = reports.path() / "junit.xml", json = reports.path() / "report.json";
    auto required = run_suite({"--runtime", runtime.path(), "--junit", junit.string(), "--json",
                               json.string(), "intops", "storeload"});
    EXPECT_EQ(required.how_it_ended(), "exit status 0") << required.out;
    // Two programs ran, so the name column follows storeload: 9 + 2 = 11 characters, which leaves
    // five spaces after intops. Run alone further down, intops is followed by two.
    EXPECT_NE(required.out.find("PASS intops     conforms; reference differs: " + forms + "\n"),
              std::string::npos)
        << required.out;
    // The reports say it too: JUnit in the case's system-out, JSON in its message.
    std::string xml = qel::read_file(junit);
    // Cuts out the one test case, from its name to its closing tag, so that the same words in the
    // storeload case cannot satisfy the checks. If the name is missing, find gives npos and substr
    // throws, which fails the test.
    std::string intops = xml.substr(xml.find("name=\"intops\""));
    intops = intops.substr(0, intops.find("</testcase>"));
    EXPECT_NE(intops.find("<system-out>stdout differs from the reference only:\n"), std::string::npos)
        << intops;
    // In XML the quotes and angle brackets of "<-1>" have to appear as entities. In the JSON
    // report below only the quotes are escaped and the brackets stay as they are.
    EXPECT_NE(intops.find("printint writes -1 as &quot;&lt;-1&gt;&quot;"), std::string::npos) << intops;
    EXPECT_NE(qel::read_file(json).find("\"message\": \"conforms; reference differs: printint writes -1 as "
                                        "\\\"<-1>\\\""),
              std::string::npos)
        << qel::read_file(json);
    EXPECT_NE(
        required.out.find("PASS storeload  conforms; reference differs: printint writes -1 as \"<-1>\""),
        std::string::npos)
        << required.out;

    // Two forms differ in the same output. The first one explains where stdout parts and leads the
    // details, and the other follows as "also stdout".
    auto reference = run_suite({"--runtime", runtime.path(), "--reference", "intops"});
    EXPECT_EQ(reference.how_it_ended(), "exit status 1");
    for (const char *part :
         {"FAIL intops  differs in stdout\n", "  stdout differs:\n    printint writes -1 as",
          "  also stdout: println ends lines with \"\\r\\n\" (ours \"\\n\")\n"})
        EXPECT_NE(reference.out.find(part), std::string::npos) << part << " in\n" << reference.out;
}

// Each fault is named at the call that shows it: the first call of the trace whose
// answer, arguments or ending differ, or, where every call agrees, the console call
// whose output holds the first byte of stdout that differs.  The program's line and its
// details lead with it.
#ifdef QEL_SANITIZED
// A sanitized program stops at its own store through the misaligned address, after the call.
const std::vector<std::string> unscaled_element_address = {
    "FAIL storeload                  the run made no call after qel_deref(A1[3]); expected qel_array_sub(A1, "
    "2, 4) next;"};
#else
// In a build that is not sanitized the run goes on after the wrong address and reaches its output,
// so the fault shows as a 0 printed where 23 was stored.
const std::vector<std::string> unscaled_element_address = {
    "FAIL storeload                  printint(0), expected printint(23); differs in stdout\n",
    "  trace differs:\n    printint(0), expected printint(23)\n"};
#endif

TEST(OtherRuntime, FaultyVariantsFailNamedAtTheirCall) {
    // The byte numbers can be checked against each other. The empty println writes byte 63, so -12
    // starts at byte 64; when that line end is missing, byte 63 holds the "-". The inequalities
    // text starts at byte 135 and has 23 characters, so its line end is byte 158, the one that
    // differs. For the quotient, -25 / 2 is -12.5, cut toward zero to -12 but floored to -13.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"abort-exits-0",
         {"FAIL sumassert                  differs in exit status; reference also differs: stdout, message\n",
          "expected a failure (an exit status other than 0, or a signal), got exit status 0"}},
        {"error-returns",
         {"FAIL abort                      qel_error(\"assertion failure\") returned; it must end the run; "
          "reference also differs: exit status 1 (ours 72), message\n",
          "  trace differs:\n    qel_error(\"assertion failure\") returned; it must end the run\n"}},
        {"quotient-floored",
         {"FAIL intops                     qel_idiv(-25, 2) returned -13, expected -12; differs in stdout\n",
          "  trace differs:\n    qel_idiv(-25, 2) returned -13, expected -12\n",
          "  also stdout: printint(-12) should write \"-12\" at byte 64 of stdout, which holds \"-13\"\n"}},
        {"remainder-divisor-sign",
         {"FAIL intops                     qel_imod(5, -2) returned -1, expected 1; differs in stdout\n",
          "  trace differs:\n    qel_imod(5, -2) returned -1, expected 1\n"}},
        {"println-empty-writes-nothing",
         {"FAIL intops                     println(\"\") should write \"\\n\" at byte 63 of stdout, which "
          "holds \"-\"\n",
          "  stdout differs:\n    println(\"\") should write \"\\n\" at byte 63 of stdout, which holds "
          "\"-\"\n    no single form of printint and println explains byte 63 of stdout\n"}},
        {"element-unscaled", unscaled_element_address},
        {"printint-unsigned",
         {"FAIL intops                     printint(-2147483648) should write \"-2147483648\" at byte 0 of "
          "stdout, which holds \"2147483648 \"\n",
          "    no single form of printint and println explains byte 0 of stdout\n",
          "    > 1 \"2147483648   2147483647   4294966921   "}},
        {"line-end-changes",
         {"FAIL intops                     println(\"Testing inequalities   ... should write",
          "    println(\"Testing inequalities   \") should write \"Testing inequalities   \\n\" at byte 135 "
          "of "
          "stdout, which holds \"Testing inequalities   \\r\"\n",
          "    no single form of printint and println explains byte 158 of stdout\n"}},
        {"readline-fixed-buffer",
         {"FAIL greeter.long-line          readline() returned \"abcdefghijklmnopqrstuvwxyzABCDE... (255 "
          "bytes), "
          "expected \"abcdefghijklmnopqrstuvwxyzABCDE... (1048576 bytes); differs in stdout\n"}},
        {"readline-trims",
         {"FAIL greeter.punctuation        readline() returned \"Ann-Marie O'Neil,\\tEsq.; (\\\"Q\\\"..., "
          "expected \"  Ann-Marie O'Neil,\\tEsq.; (\\\"Q...; differs in stdout\n",
          "    readline() returned \"Ann-Marie O'Neil,\\tEsq.; (\\\"Q\\\" & co.) ?!\", expected \"  "
          "Ann-Marie "
          "O'Neil,\\tEsq.; (\\\"Q\\\" & co.) ?!  \"\n"}},
        {"readline-chops-last-byte",
         {"FAIL greeter.no-final-line-end  readline() returned \"ab\", expected \"abc\"; differs in stdout\n",
          "  also stdout: print(\"Hello, abc!\\n\") should write \"Hello, abc!\\n\" at byte 18 of stdout, "
          "which "
          "holds \"Hello, ab!\\n0\"\n"}},
    };
    for (const auto &[variant, parts] : cases) {
        Runtime runtime(all_three, variant);
        // The whole suite runs at the required level, where the independent runtime's own choices
        // are no failures. Whatever fails is therefore due to the variant.
        auto result = run_suite({"--runtime", runtime.path()});
        EXPECT_EQ(result.how_it_ended(), "exit status 1") << variant;
        // One failure exactly: a variant that failed two cases, or an error that spread from its
        // own case to others, would break the count even if the expected text were there.
        EXPECT_EQ(last_line(result.out), "24 passed, 1 failed") << variant << ": only its own fault fails";
        for (const auto &part : parts)
            EXPECT_NE(result.out.find(part), std::string::npos) << part << " in\n" << result.out;
    }
}

// /proc/self/cwd is the runner's directory in the runner and a scratch directory in each
// run: resolved once, it names the faulty runtime in every run, and ours cannot stand in.
TEST(OtherRuntime, ANameThatMeansAnotherDirectoryInEachProcessIsResolvedOnce) {
    Runtime runtime(all_three, "printint-unsigned");
    for (const char *strictness : {"--strict", "--reference"}) {
        // The runner is started in the faulty runtime's directory, so /proc/self/cwd means that
        // directory for the runner alone.
        auto result = launch(QEL_RUNNER, {"--runtime", "/proc/self/cwd", strictness, "intops"},
                             {.directory = runtime.path(), .timeout = std::chrono::seconds(120)});
        EXPECT_EQ(result.how_it_ended(), "exit status 1") << strictness << "\n" << result.out << result.err;
        // printint-unsigned shows in intops, while our own library passes it. The failure is
        // therefore the proof that the faulty library was the one loaded.
        EXPECT_NE(result.out.find("FAIL intops"), std::string::npos) << strictness << "\n" << result.out;
    }
}

// Where the interface leaves readline's answer open, the suite and the probe take the
// same answers: at the end of input a failure or the empty string; for a line ending in
// "\r\n" the line with or without its "\r", never a failure, since the line is whole.
TEST(OtherRuntime, TheSuiteAndTheProbeGiveOneAnswerWhereReadlineIsLeftOpen) {
    // Each variant bears on one of the two open questions, so a row has one line from each tool
    // and the two have to come to the same verdict.
    struct Case {
        std::string variant;
        std::string suite_line;  // of the case the variant bears on
        std::string probe_line;
    };
    const Case cases[] = {
        {"readline-empty-at-end",
         "PASS greeter.empty-input        conforms; reference differs: readline returns the empty string at "
         "the "
         "end of input",
         "  clean       readline.end-of-input  readline(), standard input empty: returned the string \"\", "
         "the "
         "right answer\n"},
        {"readline-refuses-cr",
         "FAIL greeter.crlf               readline() ended the run through exit; it must return",
         "  wrong       readline.crlf          readline(), input \"line\\r\\n\": exit status 3 during the "
         "call"},
    };
    for (const auto &c : cases) {
        Runtime runtime(all_three, c.variant);
        // The name greeter selects all of the greeter cases, so the column keeps the width it has
        // in a full run.
        auto suite = run_suite({"--runtime", runtime.path(), "greeter"});
        EXPECT_NE(suite.out.find(c.suite_line), std::string::npos) << c.suite_line << " in\n" << suite.out;
        // The probe is asked both questions for each variant, but only the line its row names is
        // compared.
        auto probe =
            launch(QEL_PROBE, {"--runtime", runtime.path(), "readline.end-of-input", "readline.crlf"},
                   {.timeout = std::chrono::seconds(60)});
        EXPECT_NE(probe.out.find(c.probe_line), std::string::npos) << c.probe_line << " in\n" << probe.out;
    }
}

TEST(OtherRuntime, ALibraryThatCannotServeStopsTheRunWithOneLine) {
    Runtime missing_operation(all_three, "missing-operation"), wrong_soname(all_three, "wrong-soname");
    // These start empty, and all but the one called empty get a single entry below, so each
    // directory can be refused for one reason only.
    Runtime not_elf({}), empty({}), unversioned({}), fifo({}), endless({});
    qel::write_file(fs::path(not_elf.path()) / "libtty.so.1", "not a library\n");
    fs::copy_file(independent / "libtty.so.1", fs::path(unversioned.path()) / "libtty.so");
    // Opening a FIFO for reading waits for a writer, and none will come, so a runner that simply
    // opened the file would hang until the time limit. The test stops here if the FIFO cannot be
    // made, as the check on it would mean nothing.
    ASSERT_EQ(mkfifo((fs::path(fifo.path()) / "libqelrt.so.1").c_str(), 0600), 0);
    // A link is enough, as it is followed when the file is examined; reading the device behind it
    // would never reach an end.
    fs::create_symlink("/dev/zero", fs::path(endless.path()) / "libqelrt.so.1");
    // Each message is what follows the directory in the error line. It starts with a slash where
    // one library is at fault and with a space where the directory as a whole is.
    std::vector<std::pair<std::string, std::string>> cases = {
        {missing_operation.path(), "/libtext.so.1 does not define char_chr (called by strings)"},
        {wrong_soname.path(), "/libtty.so.1 has the SONAME libtty.so.2, the programs need libtty.so.1"},
        {not_elf.path(), "/libtty.so.1 is not an ELF file"},
        {empty.path(), " holds none of libqelrt.so.1, libtty.so.1 or libtext.so.1"},
        {unversioned.path(),
         " holds none of libqelrt.so.1, libtty.so.1 or libtext.so.1 (it holds libtty.so)"},
    };
    // Keeps the directories alive until the loop over the cases has run; a Runtime local to the
    // loops below would take its directory away before it is used. A deque adds elements without
    // moving those it has, so the references to them stay good.
    std::deque<Runtime> crafted_runtimes;
    for (const auto &[patch, message] : crafted_elf::cases) {
        std::string library = qel::read_file(independent / "libqelrt.so.1");
        patch(library);
        // The empty list is written out with its type, because emplace_back cannot work out the
        // type of bare braces.
        const Runtime &runtime = crafted_runtimes.emplace_back(std::vector<std::string>{});
        qel::write_file(fs::path(runtime.path()) / "libqelrt.so.1", library);
        cases.emplace_back(runtime.path(), "/libqelrt.so.1 " + message);
    }
    // Files the reader takes that no program can load in place of the library: a program
    // (ET_DYN with an interpreter), one of another machine, one of the programs' machine
    // but the other class (x32), one without a SONAME.
    std::string program = qel::read_file(fs::path(QEL_PROGRAM_DIR) / "minusone");
    std::string other_machine = qel::read_file(independent / "libqelrt.so.1");
    // Only the machine number is changed, to 183 for AArch64, so the file is otherwise a sound
    // library and the machine is the one reason to refuse it.
    crafted_elf::at<Elf64_Ehdr>(other_machine, 0)->e_machine = EM_AARCH64;
    std::string no_soname = qel::read_file(independent / "libqelrt.so.1");
    // Giving the entry another tag takes the SONAME away without moving anything, so the dynamic
    // section keeps its size and stays readable.
    crafted_elf::retag_dynamic(no_soname, DT_SONAME, DT_DEBUG);
    const std::pair<std::string, std::string> unusable[] = {
        {program, "is not a shared library"},
        {other_machine, "is built for another machine than the programs (64-bit, machine 183)"},
        {crafted_elf::bare_32_bit_library(EM_X86_64),
         "is built for another machine than the programs (32-bit, machine 62)"},
        {no_soname, "has the SONAME (none), the programs need libqelrt.so.1"},
    };
    for (const auto &[library, message] : unusable) {
        const Runtime &runtime = crafted_runtimes.emplace_back(std::vector<std::string>{});
        qel::write_file(fs::path(runtime.path()) / "libqelrt.so.1", library);
        cases.emplace_back(runtime.path(), "/libqelrt.so.1 " + message);
    }
    // A symbol the library keeps to itself defines nothing for the programs.
    for (unsigned char visibility : {STV_HIDDEN, STV_PROTECTED}) {
        // Our own libtext is used, which does define char_chr. With its visibility changed the
        // runner must answer as it does for the variant that lacks the function altogether.
        std::string library = qel::read_file(fs::path(QEL_LIBRARY_DIR) / "libtext.so.1");
        crafted_elf::set_visibility(library, "char_chr", visibility);
        const Runtime &runtime = crafted_runtimes.emplace_back(std::vector<std::string>{});
        qel::write_file(fs::path(runtime.path()) / "libtext.so.1", library);
        cases.emplace_back(runtime.path(), "/libtext.so.1 does not define char_chr (called by strings)");
    }
    for (const auto &[dir, message] : cases) {
        // No program is named, so the needs of all of them count. That is how char_chr, called by
        // strings, comes to be missed.
        auto result = run_suite({"--runtime", dir});
        EXPECT_EQ(result.how_it_ended(), "exit status 2") << message;
        // Not even the runtime line may be printed: the directory is judged before anything is
        // written to stdout.
        EXPECT_EQ(result.out, "") << "nothing ran: " << message;
        // The whole of stderr is compared, so a second line, or a message that goes on further,
        // fails too.
        EXPECT_EQ(result.err, "qelsuite: --runtime: " + dir + message + "\n");
    }
    // Files that never end are refused, not read.
    const std::vector<std::pair<std::string, std::string>> unreadable = {
        {fifo.path(), "a FIFO"}, {endless.path(), "a character device"}};
    for (const auto &[dir, kind] : unreadable) {
        auto result = run_suite({"--runtime", dir});
        EXPECT_EQ(result.how_it_ended(), "exit status 2") << kind;
        EXPECT_EQ(result.err,
                  "qelsuite: --runtime: cannot read " + dir + "/libqelrt.so.1: it is " + kind + "\n");
    }
}

// A library that passes every check of its own but needs a library that no directory
// holds would end every run at load (exit status 127): the loading check stops the run
// first, naming the library and what it lacks, for each tool that shares the check and
// for the reference runtime too.  A needed library that is there but not one the dynamic
// linker can load stops it the same way.
TEST(OtherRuntime, ALibraryWhoseOwnNeededLibraryIsMissingStopsTheRunWithOneLine) {
    struct Case {
        std::string library;
        std::string needed;  // what it names; it comes to lack the name less its first 3 bytes
        // A program that loads this library; with one that does not, the loading check would not
        // come across the missing name.
        std::string program;
    };
    const Case cases[] = {
        {"libqelrt.so.1", "libc.so.6", "minusone"},
        {"libtty.so.1", "libqelrt.so.1", "intops"},
        {"libtext.so.1", "libqelrt.so.1", "strings"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.library);
        Runtime runtime({});
        std::string library = qel::read_file(independent / each.library);
        // Drops the first 3 bytes of the name the library asks for: libc.so.6 becomes c.so.6 and
        // libqelrt.so.1 becomes qelrt.so.1. The same 3 is used in substr below to work out the
        // name expected in the message, so the two have to change together.
        crafted_elf::cut_needed(library, each.needed, 3);
        qel::write_file(fs::path(runtime.path()) / each.library, library);
        std::string lacking = each.needed.substr(3);
        // The message shows the library by its resolved path, so the expected one is made
        // canonical too; the two could differ where the temporary directory is reached through a
        // link.
        std::string line = ": the dynamic linker finds no " + lacking + ", which " +
                           (fs::canonical(runtime.path()) / each.library).string() + " needs\n";
        struct Run {
            std::string tool;
            std::vector<std::string> arguments;
            std::string expected_err;
        };
        // The suite names the program that would not load, whether the library is in the runtime
        // under test or in the reference. The probe loads its own helper, so its line names
        // qelprobe-call.
        const Run runs[] = {
            {QEL_RUNNER, {"--runtime", runtime.path(), each.program}, "qelsuite: " + each.program + line},
            {QEL_RUNNER,
             {"--reference-runtime", runtime.path(), each.program},
             "qelsuite: " + each.program + line},
            {QEL_PROBE, {"--runtime", runtime.path()}, "qelprobe: qelprobe-call" + line},
        };
        for (const Run &run : runs) {
            SCOPED_TRACE(testing::PrintToString(run.arguments));
            auto result = launch(run.tool, run.arguments, {.timeout = std::chrono::seconds(120)});
            EXPECT_EQ(result.how_it_ended(), "exit status 2") << result.out;
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, run.expected_err);
        }
        // This has to come after the runs above, which need the name to be missing. Now the file
        // is found, but its 14 bytes are fewer than the 64 of an ELF header, so the dynamic linker
        // itself reports it as too short.
        qel::write_file(fs::path(runtime.path()) / lacking, "not a library\n");
        auto broken = run_suite({"--runtime", runtime.path(), each.program});
        EXPECT_EQ(broken.how_it_ended(), "exit status 2") << broken.out;
        EXPECT_EQ(broken.err, "qelsuite: " + each.program +
                                  ": the dynamic linker cannot load it (exit status 127): " +
                                  (fs::canonical(runtime.path()) / lacking).string() + ": file too short\n");
    }
}

TEST(OtherRuntime, ADirectoryTheDynamicLinkerWouldMisreadIsRefusedByName) {
    // The dynamic linker splits its search path at ":" and ";" and expands $ORIGIN, so a directory
    // with such a name would be looked for elsewhere. A line end in the name would break the one
    // line the message has to be.
    for (const char *name : {"a:b", "a;b", "a\nb", "$ORIGIN"}) {
        qel::TemporaryDirectory parent{"runtime"};
        fs::path dir = parent.path() / name;
        fs::create_directory(dir);
        // The library inside is a good one, so the directory's name is the only thing left to
        // refuse.
        fs::copy_file(independent / "libqelrt.so.1", dir / "libqelrt.so.1");
        auto result = run_suite({"--runtime", dir.string()});
        EXPECT_EQ(result.how_it_ended(), "exit status 2") << name;
        EXPECT_TRUE(result.err.starts_with("qelsuite: --runtime: \"")) << result.err;
        EXPECT_NE(result.err.find(" cannot be used: its name holds "), std::string::npos) << result.err;
        // For the name with a line end in it this also shows that the name is not printed raw:
        // that would make two lines.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << "one line: " << result.err;
    }
}

// A library under another name than its SONAME is not loaded: the runtime line says so,
// and --strict, which takes none of ours, refuses the directory.
TEST(OtherRuntime, StrictTakesNoneOfOursAndNamesLookAlikes) {
    Runtime unversioned({"libqelrt.so.1"}), full({"libqelrt.so.1", "libtty.so.1", "libtext.so.1"});
    fs::copy_file(independent / "libtty.so.1", fs::path(unversioned.path()) / "libtty.so");
    fs::copy_file(independent / "libtty.so.1", fs::path(unversioned.path()) / "libtty.so.2");
    // All three libraries are there under their proper names beside this extra one. The expected
    // runtime line for this directory does not mention it, since nothing needed is missing.
    fs::copy_file(independent / "libtty.so.1", fs::path(full.path()) / "libtty.so");
    const std::string lacking = "qelsuite: --runtime: " + unversioned.path() +
                                " lacks libtty.so.1 and libtext.so.1, which the programs need (--strict "
                                "takes none of ours); it holds libtty.so and libtty.so.2\n";
    struct Case {
        std::vector<std::string> arguments;
        std::string first_line;  // of stdout; of stderr when the run is refused
        const char *ended;
    };
    // --strict asks only for what the chosen programs need. The whole suite is refused for lack of
    // libtty and libtext, but minusone alone gets by with libqelrt, so the same directory and
    // option are accepted.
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
            // Only as much of stderr as the row gives is compared, so the text may go on after it,
            // while the accepted runs below have to match the first line of stdout in full.
            EXPECT_EQ(result.err.substr(0, each.first_line.size()), each.first_line);
        } else {
            EXPECT_EQ(first_line(result.out), each.first_line);
        }
    }
}

TEST(OtherRuntime, NothingOfTheShellChangesWhatIsLoaded) {
    // The variable names a runtime that fails five cases at the reference level, so had it reached
    // the programs, the count at the end would show it.
    auto result = run_suite({"--reference"}, {{"LD_LIBRARY_PATH", independent.string()}});
    EXPECT_EQ(
        first_line(result.out),
        "runtime: libqelrt, libtty and libtext ours (LD_LIBRARY_PATH of the environment not passed on)");
    EXPECT_EQ(last_line(result.out), "25 passed, 0 failed") << result.out;
}

TEST(OtherRuntime, AProgramThatWouldLoadALibraryFromElsewhereStopsTheRun) {
    qel::TemporaryDirectory tree{"programs"};
    // The tree is laid out like an installation, with the programs in libexec/qelsuite and the
    // libraries in lib. The copied program searches that lib by itself, as the second half of the
    // test shows.
    fs::create_directories(tree.path() / "libexec/qelsuite");
    fs::create_directories(tree.path() / "lib");
    fs::copy_file(fs::path(QEL_PROGRAM_DIR) / "minusone", tree.path() / "libexec/qelsuite/minusone");
    std::string programs = (tree.path() / "libexec/qelsuite").string();

    // The tree's lib directory is still empty at this point, so the copied program finds no
    // library at all and the suite stops before any run.
    auto none = run_suite({"--programs", programs, "minusone"});
    EXPECT_EQ(none.how_it_ended(), "exit status 2");
    EXPECT_EQ(none.err, "qelsuite: minusone: the dynamic linker finds no libqelrt.so.1\n");
    EXPECT_EQ(none.out, "");

    // The library is now found and is even a copy of ours, but it lies in another directory than
    // the one the runner answers for. The runner therefore refuses it by its place and not by its
    // contents.
    fs::copy_file(fs::path(QEL_LIBRARY_DIR) / "libqelrt.so.1", tree.path() / "lib/libqelrt.so.1");
    auto elsewhere = run_suite({"--programs", programs, "minusone"});
    EXPECT_EQ(elsewhere.how_it_ended(), "exit status 2");
    // Only the beginning is compared; the rest names the directory the runner expected.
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
    // With one job abort comes before minusone in turn, and with four they may overlap; the
    // outcome has to be the same.
    for (const char *jobs : {"1", "4"}) {
        auto result = run_suite({"--programs", programs.string(), "-j", jobs, "abort", "minusone"});
        EXPECT_EQ(result.how_it_ended(), "exit status 2") << jobs;
        EXPECT_EQ(result.err, "qelsuite: minusone: the dynamic linker finds no libqelrt.so.1\n") << jobs;
        // abort may have run to its end by then, but its result is held back, so stdout stays
        // empty and nobody takes a part of the suite for the whole.
        EXPECT_EQ(result.out, "") << jobs;
    }
}

}  // namespace
