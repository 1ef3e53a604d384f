// The runtime, console and text operations on valid arguments.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/uio.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "confined_process.h"
#include "launch.h"
#include "notes_elsewhere.h"
#include "qelrt.h"
#include "qeltext.h"
#include "qeltty.h"
#include "runtime_string.h"
#include "temporary_directory.h"

namespace {

// What a record's block must be aligned to: its widest field, a pointer (a qel_string or
// a qel_array) or an int.
constexpr std::size_t record_alignment = std::max(alignof(void *), alignof(std::int32_t));

class Runtime : public ::testing::Test {
  protected:
    void SetUp() override { qel_runtime_init(); }
    void TearDown() override { qel_runtime_cleanup(); }
};

struct DivisionCase {
    int32_t dividend, divisor, quotient, remainder;
};

TEST(Division, TruncatesTowardZeroAndWrapsTheOneOverflow) {
    const DivisionCase cases[] = {
        {25, 2, 12, 1},
        {-25, 2, -12, -1},
        {-25, -2, 12, -1},
        {5, -2, -2, 1},
        {7, 7, 1, 0},
        {0, -3, 0, 0},
        {INT32_MIN, -1, INT32_MIN, 0},
        {INT32_MIN, 1, INT32_MIN, 0},
        {INT32_MAX, -1, -INT32_MAX, 0},
        {INT32_MIN, 2, INT32_MIN / 2, 0},
        // The ends of the range against each other: only the smallest int by -1 overflows.
        {INT32_MIN, -2, 1073741824, 0},
        {INT32_MIN + 1, -1, INT32_MAX, 0},
        {INT32_MIN, INT32_MAX, -1, -1},
        {INT32_MAX, INT32_MIN, 0, INT32_MAX},
        {INT32_MIN, INT32_MIN, 1, 0},
        {INT32_MAX, INT32_MAX, 1, 0},
        {-1, INT32_MIN, 0, -1},
        {INT32_MIN, 3, -715827882, -2},
        {INT32_MAX, -2, -1073741823, 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(qel_idiv(c.dividend, c.divisor), c.quotient) << c.dividend << " / " << c.divisor;
        EXPECT_EQ(qel_imod(c.dividend, c.divisor), c.remainder) << c.dividend << " % " << c.divisor;
    }
}

TEST(Wrapping, AdditionSubtractionAndMultiplicationWrap) {
    EXPECT_EQ(qel_add(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(qel_sub(INT32_MIN, 1), INT32_MAX);
    EXPECT_EQ(qel_mul(INT32_MAX, INT32_MAX), 1);
    EXPECT_EQ(qel_mul(INT32_MIN, INT32_MIN), 0);
    EXPECT_EQ(qel_mul(-25, 15), -375);
}

TEST_F(Runtime, RecordsAreZeroFilledAndSeparate) {
    auto *first = static_cast<unsigned char *>(qel_alloc(24));
    auto *second = static_cast<unsigned char *>(qel_alloc(24));
    ASSERT_NE(first, second);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(first[i], 0) << "byte " << i;
    std::memset(first, 0xff, 24);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(second[i], 0) << "byte " << i;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % record_alignment, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % record_alignment, 0u);
    EXPECT_NE(qel_alloc(0), nullptr);
}

// Blocks of sizes around every rounding the storage makes, small and of their own:
// each aligned, zero-filled, every byte of it taken by qel_deref, a zero byte after it
// that no block owns, and filling one changes no other.
TEST_F(Runtime, BlocksOfEverySizeAreAlignedWholeAndApart) {
    std::vector<std::pair<unsigned char *, std::size_t>> blocks;
    for (std::size_t size = 0; size <= 48; ++size)
        blocks.emplace_back(static_cast<unsigned char *>(qel_alloc(size)), size);
    for (std::size_t size : {4095, 4096, 16383, 16384, 16385, 70000, 13, 14, 15, 29, 30, 31})
        blocks.emplace_back(static_cast<unsigned char *>(qel_alloc(size)), size);
    for (auto [bytes, size] : blocks) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % record_alignment, 0u) << size;
        for (std::size_t i = 0; i < size; ++i) {
            ASSERT_EQ(bytes[i], 0) << "block of " << size << ", byte " << i;
            ASSERT_EQ(qel_deref(bytes + i), bytes + i) << "block of " << size << ", byte " << i;
        }
        EXPECT_EQ(bytes[size], 0) << "after a block of " << size;
    }
    for (auto [bytes, size] : blocks) std::memset(bytes, 0xff, size);
    for (auto [bytes, size] : blocks) {
        EXPECT_EQ(bytes[size], 0) << "after a block of " << size << ", all of them filled";
        EXPECT_EQ(std::strlen(reinterpret_cast<char *>(bytes)), size);
    }
}

TEST_F(Runtime, ArrayElementsAreZeroFilledSeparateAndStable) {
    qel_array array = qel_array_alloc(sizeof(int32_t), 50);
    auto *third = static_cast<int32_t *>(qel_array_sub(array, 3, sizeof(int32_t)));
    auto *second = static_cast<int32_t *>(qel_array_sub(array, 2, sizeof(int32_t)));
    EXPECT_EQ(qel_array_sub(array, 3, sizeof(int32_t)), third);
    EXPECT_EQ(third - second, 1);
    for (int32_t i = 0; i < 50; ++i) EXPECT_EQ(*static_cast<int32_t *>(qel_array_sub(array, i, 4)), 0);
    *static_cast<int32_t *>(qel_deref(third)) = 23;
    *static_cast<int32_t *>(qel_deref(second)) = 12;
    EXPECT_EQ(*third, 23);
    EXPECT_EQ(*second, 12);
    EXPECT_EQ(qel_array_sub(array, 49, 4), static_cast<void *>(third + 46));
}

TEST_F(Runtime, EmptyArrayIsValid) {
    qel_array empty = qel_array_alloc(1, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(string_to_chararray(""), nullptr);
}

TEST_F(Runtime, DerefHandsBackEveryAddressInsideLiveStorage) {
    auto *record = static_cast<unsigned char *>(qel_alloc(24));
    for (int offset : {0, 8, 16, 23}) EXPECT_EQ(qel_deref(record + offset), record + offset) << offset;
    qel_array big = qel_array_alloc(1, 1 << 20);  // a block of its own
    for (int32_t index : {0, 4096, (1 << 20) - 1}) {
        void *element = qel_array_sub(big, index, 1);
        EXPECT_EQ(qel_deref(element), element) << index;
    }
    qel_array ints = qel_array_alloc(4, 50);
    EXPECT_EQ(qel_deref(qel_array_sub(ints, 49, 4)), qel_array_sub(ints, 49, 4));
}

TEST_F(Runtime, TocstrHandsBackLiteralsAndStoredStrings) {
    const char *literal = "sumassert.qel:5.2-5.19: assert failed";
    EXPECT_EQ(qel_string_tocstr(literal), literal);
    qel_string joined = string_join("ab", "cd");
    EXPECT_EQ(qel_string_tocstr(joined), joined);
    auto *exact = static_cast<char *>(qel_alloc(3));  // NUL in the last byte of its block
    std::memcpy(exact, "xy", 3);
    EXPECT_EQ(qel_string_tocstr(exact), exact);
}

// Bytes stored up to a block's very end still end there: the runtime keeps a zero byte
// after every block that no block owns.
// The sizes lie on each side of the 8-byte granules that small blocks begin on.
TEST(Console, ABlockFilledToItsEndPrintsAsTheWholeBlock) {
    static constexpr std::size_t sizes[] = {1, 7, 8, 9, 15, 16, 17, 21, 22, 23, 24, 20000};
    qel::ProcessResult outcome = run_in_child([] {
        qel_runtime_init();
        for (std::size_t size : sizes) {
            auto *bytes = static_cast<char *>(qel_alloc(size));
            std::memset(bytes, 'x', size);
            qel_alloc(16);  // a neighbour, filled too
            std::memset(qel_deref(qel_alloc(16)), 'y', 16);
            print(bytes);
            println("");
        }
    });
    std::string expected;
    for (std::size_t size : sizes) expected += std::string(size, 'x') + "\n";
    EXPECT_EQ(outcome.out, expected);
    EXPECT_EQ(outcome.ending.exit_status(), 0) << outcome.err;
}

// Another implementation's libtext keeps its strings where it likes (this one in an
// arena of its own); while it is loaded, its strings and any other readable ones are taken.
TEST(LoadedObjects, StringsOfAnotherTextLibraryAreTakenWhileItIsLoaded) {
    qel::ProcessResult outcome = run_in_child([] {
        qel_runtime_init();
        void *library = dlopen(QEL_FOREIGN_TEXT, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) std::fprintf(stderr, "%s\n", dlerror());
        auto join = reinterpret_cast<qel_string (*)(qel_string, qel_string)>(dlsym(library, "string_join"));
        const char *heap = strdup("heap ");
        print(join("arena ", "string "));
        print(heap);
        print(string_join(heap, join("and ", "joined")));
        println("");
        std::free(const_cast<char *>(heap));
    });
    EXPECT_EQ(outcome.out, "arena string heap heap and joined\n");
    EXPECT_EQ(outcome.ending.exit_status(), 0) << outcome.err;
}

TEST(LoadedObjects, ALiteralOfALoadedLibraryIsTakenWhileTheLibraryIsLoaded) {
    qel::ProcessResult outcome = run_in_child([] {
        qel_runtime_init();
        void *library = dlopen(QEL_LOADED_LITERAL, RTLD_NOW | RTLD_LOCAL);
        auto literal = reinterpret_cast<const char *(*)()>(dlsym(library, "loaded_literal"))();
        print(literal);
        std::printf("|%d", string_length(literal));
    });
    EXPECT_EQ(outcome.out, "a literal of a library loaded later|35");
    EXPECT_EQ(outcome.ending.exit_status(), 0) << outcome.err;
}

// A literal that a compiler put in the program's writable data.
char program_data_literal[] = "in the program's writable data";

// Literals in writable data, the program's own and a library's, are taken as those in
// read-only data are, and read anew at each check.
TEST(LoadedObjects, LiteralsInWritableDataAreTaken) {
    qel::ProcessResult outcome = run_in_child([] {
        qel_runtime_init();
        void *library = dlopen(QEL_DATA_LITERAL, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) std::fprintf(stderr, "%s\n", dlerror());
        auto *library_literal = static_cast<char *>(dlsym(library, "data_literal"));
        print(program_data_literal);
        println("");
        print(library_literal);
        std::printf("|%d|", string_length(library_literal));
        library_literal[1] = '\0';
        std::printf("%d\n", string_length(library_literal));
    });
    EXPECT_EQ(outcome.out, "in the program's writable data\na literal in writable data|26|1\n");
    EXPECT_EQ(outcome.ending.exit_status(), 0) << outcome.err;
}

// process_vm_readv refused (a seccomp profile) and no descriptor free for a pipe: the
// strings of another implementation's libtext are still read without a fault, and taken.
TEST(LoadedObjects, StringsOfAnotherTextLibraryAreTakenWithNeitherProcessVmReadvNorADescriptor) {
    constexpr int cannot_confine = 77;
    qel::ProcessResult outcome = run_in_child([] {
        qel_runtime_init();
        void *library = dlopen(QEL_FOREIGN_TEXT, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) std::fprintf(stderr, "%s\n", dlerror());
        auto join = reinterpret_cast<qel_string (*)(qel_string, qel_string)>(dlsym(library, "string_join"));
        qel_string arena = join("arena ", "string ");
        char *heap = strdup("heap ");
        char probe = 0, copy;
        iovec local{&copy, 1}, remote{&probe, 1};
        if (!confined::refuse_process_vm_readv() && process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == 1)
            std::_Exit(cannot_confine);
        confined::EveryDescriptorTaken taken;
        if (!taken.none_free()) std::_Exit(cannot_confine);
        print(arena);
        print(heap);
        print(string_join(heap, arena));
        println("");
        std::free(heap);
    });
    if (outcome.ending.exit_status() == cannot_confine)
        GTEST_SKIP() << "neither a seccomp filter nor a descriptor limit holds";
    EXPECT_EQ(outcome.out, "arena string heap heap arena string \n");
    EXPECT_EQ(outcome.ending.exit_status(), 0) << outcome.err;
}

// A text library named as ours whose notes point outside it carries no note of ours: it
// is another implementation's, and its strings are taken once they can be read.
TEST(LoadedObjects, ATextLibraryWhoseNotesLieOutsideItIsAnotherImplementation) {
    qel::TemporaryDirectory scratch("notes");
    std::filesystem::path text = scratch.path() / "libtext.so.1";
    notes_elsewhere::copy(QEL_FOREIGN_TEXT, text);
    qel::ProcessResult outcome = run_in_child([&] {
        qel_runtime_init();
        if (dlopen(text.c_str(), RTLD_NOW | RTLD_LOCAL) == nullptr) std::fprintf(stderr, "%s\n", dlerror());
        char *heap = strdup("heap");
        print(heap);
        std::free(heap);
    });
    EXPECT_EQ(outcome.out, "heap");
    EXPECT_EQ(outcome.ending.how, qel::RunEnd::How::exited) << outcome.how_it_ended();
    EXPECT_EQ(outcome.ending.exit_status(), 0) << outcome.err;
}

// Records of a size that small blocks may have, enough to fill shared regions up to the
// largest several times over (and the table of their pages well past its first room):
// every byte of each is found, and each ends in its zero byte.
TEST_F(Runtime, RecordsFillingSeveralSharedRegionsAreEachFoundWhole) {
    constexpr std::size_t size = 16000, count = 400;
    std::vector<char *> records;
    for (std::size_t i = 0; i < count; ++i) {
        records.push_back(static_cast<char *>(qel_alloc(size)));
        std::memset(records.back(), 'a' + static_cast<int>(i % 26), size);
    }
    for (std::size_t i = 0; i < count; ++i) {
        char *record = records[i];
        ASSERT_EQ(qel_deref(record), record) << "record " << i;
        ASSERT_EQ(qel_deref(record + size - 1), record + size - 1) << "record " << i;
        ASSERT_EQ(qel_string_tocstr(record), record) << "record " << i;
        EXPECT_EQ(string_length(record), static_cast<int32_t>(size)) << "record " << i;
        EXPECT_EQ(record[size - 1], 'a' + static_cast<int>(i % 26)) << "record " << i;
    }
}

// A block that ends where its run's first shared region ends, or one byte short of it,
// or would end one byte past it: each is whole, with its zero byte after it inside the
// runtime's storage, also with a record before it.
TEST(Lifecycle, ABlockAtTheEndOfItsRegionKeepsItsZeroByte) {
    qel::ProcessResult outcome = run_in_child([] {
        for (std::size_t size = 3800; size <= 4100; ++size) {
            for (std::size_t before : {0, 16}) {
                qel_runtime_init();
                if (before != 0) qel_alloc(before);
                auto *bytes = static_cast<char *>(qel_alloc(size));
                std::memset(qel_deref(bytes + size - 1), 'x', 1);
                std::memset(bytes, 'x', size);
                if (std::strlen(qel_string_tocstr(bytes)) != size)
                    std::printf("%zu after %zu|", size, before);
                qel_runtime_cleanup();
            }
        }
    });
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.ending.how, qel::RunEnd::How::exited) << outcome.how_it_ended();
    EXPECT_EQ(outcome.ending.exit_status(), 0) << outcome.err;
}

TEST(Lifecycle, CleanupReleasesAndCanBeRepeatedAndTheRuntimeRestarts) {
    qel_runtime_init();
    qel_alloc(16);
    qel_runtime_cleanup();
    qel_runtime_cleanup();
    qel_runtime_init();
    qel_array array = qel_array_alloc(4, 2);
    EXPECT_NE(qel_array_sub(array, 1, 4), nullptr);
    qel_runtime_cleanup();
}

TEST_F(Runtime, StringLengthAndJoin) {
    EXPECT_EQ(string_length(""), 0);
    EXPECT_EQ(string_length("HEllo There!?"), 13);
    EXPECT_STREQ(string_join("abc", "!\n"), "abc!\n");
    EXPECT_STREQ(string_join("", ""), "");
    EXPECT_STREQ(string_join("abc", ""), "abc");
    EXPECT_STREQ(string_join("", "abc"), "abc");
    const char *left = "Hello, ";
    qel_string joined = string_join(left, "abc");
    EXPECT_STREQ(joined, "Hello, abc");
    EXPECT_NE(joined, left);
    EXPECT_STREQ(left, "Hello, ");
}

// string_to_chararray gives the chars and a NUL after them; string_from_chararray reads
// up to the first NUL, such as the one the strings program stores at index length.
TEST_F(Runtime, CharArraysHoldTheCharsAndGiveBackTheTextBeforeTheNul) {
    qel_array chars = string_to_chararray("HEllo");
    EXPECT_EQ(*static_cast<char *>(qel_array_sub(chars, 0, 1)), 'H');
    EXPECT_EQ(*static_cast<char *>(qel_array_sub(chars, 4, 1)), 'o');
    EXPECT_EQ(*static_cast<char *>(qel_array_sub(chars, 5, 1)), '\0');
    EXPECT_STREQ(string_from_chararray(chars), "HEllo");
    *static_cast<char *>(qel_array_sub(chars, 2, 1)) = '\0';
    EXPECT_STREQ(string_from_chararray(chars), "HE");
    *static_cast<char *>(qel_array_sub(chars, 0, 1)) = '\0';
    EXPECT_STREQ(string_from_chararray(chars), "");
    EXPECT_STREQ(string_from_chararray(string_to_chararray("")), "");
    EXPECT_STREQ(string_from_chararray(qel_array_alloc(1, 1)), "");
}

// Texts of every length up to past a page, and those around 256, give back every char
// they hold, in order.
TEST_F(Runtime, LongCharArraysGiveBackTheirWholeText) {
    for (int32_t length : {255, 256, 257, 258, 511, 512, 513, 4095, 4096, 4097}) {
        std::string text;
        for (int32_t i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
        qel_array chars = string_to_chararray(runtime_string(text));
        EXPECT_EQ(std::string(string_from_chararray(chars)), text) << "length " << length;
    }
}

TEST(Characters, OrdAndChrAreAsciiCodes) {
    EXPECT_EQ(char_ord('A'), 65);
    EXPECT_EQ(char_ord('Z'), 90);
    EXPECT_EQ(char_ord('a'), 97);
    EXPECT_EQ(char_ord('\0'), 0);
    EXPECT_EQ(char_ord(127), 127);
    EXPECT_EQ(char_chr(104), 'h');
    EXPECT_EQ(char_chr(0), '\0');
    EXPECT_EQ(char_chr(127), 127);
}

TEST(Console, WritesExactlyTheTextInCallOrder) {
    qel::ProcessResult outcome = run_in_child([] {
        qel_runtime_init();
        print("potato chip");
        print("");
        printint(1);
        printint(INT32_MIN);
        printint(0);
        printint(INT32_MAX);
        println("");
        println("Testing bit shifting");
        print("   ");
        std::printf("%d\n", 0);
    });
    EXPECT_EQ(outcome.out, "potato chip1-214748364802147483647\nTesting bit shifting\n   0\n");
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.ending.exit_status(), 0);
}

// Every digit count, each sign, and the ends of the range, as "%d" writes them.
TEST(Console, PrintintWritesTheDecimalDigitsOfEveryInt) {
    const int32_t values[] = {0,         7,         -7,           9,          10,         -10,
                              99,        100,       -100,         1000000000, -999999999, INT32_MAX - 1,
                              INT32_MAX, INT32_MIN, INT32_MIN + 1};
    qel::ProcessResult outcome = run_in_child([&] {
        qel_runtime_init();
        for (int32_t value : values) {
            printint(value);
            print("|");
        }
    });
    std::string expected;
    for (int32_t value : values) expected += std::to_string(value) + "|";
    EXPECT_EQ(outcome.out, expected);
    EXPECT_EQ(outcome.ending.exit_status(), 0) << outcome.err;
}

struct LineCase {
    const char *name;
    std::string input;
    std::string lines;  // what two readline calls give, each followed by '|'
};

TEST(Readline, GivesEachLineWithoutItsLineEnd) {
    const LineCase cases[] = {
        {"plain lines", "abc\ndef\n", "abc|def|"},
        {"empty line", "\nx\n", "|x|"},
        {"carriage return before the line feed", "abc\r\ndef\r\n", "abc|def|"},
        {"lone carriage return is kept", "a\rb\nc\r", "a\rb|c\r|"},
        {"last line without line end", "abc\nlast", "abc|last|"},
        {"blanks and punctuation kept", "  a, b!  \n\t?\n", "  a, b!  |\t?|"},
        {"a line of a carriage return and line feed alone", "\r\nx\n", "|x|"},
        {"a carriage return ending the input", "x\n\r", "x|\r|"},
    };
    for (const auto &c : cases) {
        qel::ProcessResult outcome = run_in_child(
            [] {
                qel_runtime_init();
                for (int i = 0; i < 2; ++i) std::printf("%s|", readline());
            },
            c.input);
        EXPECT_EQ(outcome.out, c.lines) << c.name;
        EXPECT_EQ(outcome.ending.exit_status(), 0) << c.name << ": " << outcome.err;
    }
}

// Lines whose length, line end included or not, is that of a buffer of the input's
// (a pipe's page, stdio's buffer) or of the size from which the string's memory is
// checked first, and a line end split across such a buffer's edge: each comes back
// whole, and so does the line after it.
TEST(Readline, ALineAtTheSizeOfABufferComesBackWhole) {
    for (std::size_t length : {4094, 4095, 4096, 4097, 8191, 8192, 65534, 65535, 65536}) {
        for (const char *line_end : {"\n", "\r\n"}) {
            std::string line;
            for (std::size_t i = 0; i < length; ++i) line += static_cast<char>('a' + i % 26);
            qel::ProcessResult outcome = run_in_child(
                [] {
                    qel_runtime_init();
                    for (int i = 0; i < 2; ++i) std::printf("%s|", readline());
                },
                line + line_end + "next" + line_end);
            EXPECT_TRUE(outcome.out == line + "|next|")
                << length << " bytes and " << std::strlen(line_end) << " of line end: " << outcome.out.size()
                << " bytes out";
            EXPECT_EQ(outcome.ending.exit_status(), 0) << length << ": " << outcome.err;
        }
    }
}

TEST(Readline, ReadsALongLineWhole) {
    std::string line(40 << 20, 'q');  // tens of megabytes
    qel::ProcessResult outcome = run_in_child(
        [] {
            qel_runtime_init();
            std::printf("%d", string_length(readline()));
        },
        line + "\n");
    EXPECT_EQ(outcome.out, std::to_string(line.size()));
}

}  // namespace
