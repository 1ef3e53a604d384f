// The edges of the runtime's small blocks, where records of every size meet each other
// and arrays: every byte between two blocks (the zero byte after the first, padding,
// the size kept for the second) is refused as an address and as a string, and an
// array's elements are aligned for their size whatever block came before it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "launch.h"
#include "qelrt.h"

namespace {

// A block the program makes: a record of `size` bytes when element_size is 0, else an
// array of `size` elements (at least one) of element_size bytes.
struct Shape {
    std::size_t element_size;
    std::int32_t size;
};

constexpr Shape record(std::int32_t size) { return {0, size}; }
constexpr Shape chars(std::int32_t count) { return {1, count}; }
constexpr Shape ints(std::int32_t count) { return {4, count}; }

// Where a made block begins (a record's first byte, an array's handle) and the end of
// the bytes that the program may reach in it.
struct Made {
    unsigned char *begin;
    unsigned char *end;
};

Made make(Shape shape) {
    if (shape.element_size == 0) {
        auto *bytes = static_cast<unsigned char *>(qel_alloc(static_cast<std::size_t>(shape.size)));
        return {bytes, bytes + shape.size};
    }
    qel_array array = qel_array_alloc(shape.element_size, shape.size);
    auto *last = static_cast<unsigned char *>(qel_array_sub(array, shape.size - 1, shape.element_size));
    return {reinterpret_cast<unsigned char *>(array), last + shape.element_size};
}

std::string describe(Shape shape) {
    if (shape.element_size == 0) return "record of " + std::to_string(shape.size);
    return "array of " + std::to_string(shape.size) + " x " + std::to_string(shape.element_size);
}

struct Refusal {
    const char *operation;
    void (*use)(unsigned char *address);
    const char *message;  // after "runtime error: "
};

const Refusal refusals[] = {
    {"qel_deref", [](unsigned char *address) { qel_deref(address); },
     "qel_deref: %p is not inside the runtime's live storage\n"},
    {"qel_string_tocstr",
     [](unsigned char *address) { qel_string_tocstr(reinterpret_cast<const char *>(address)); },
     "qel_string_tocstr: the string %p is neither a string literal nor in the runtime's live storage\n"},
};

constexpr std::size_t widest_gap = 64;  // more bytes between two small blocks is a fault

// Makes first, then second, in a fresh run of a child, and hands the byte `offset` past
// the end of first to the refusal's operation.  The child prints "past" when that byte
// is second's, and else what the message should be before it is refused, after any
// fault it saw: a first byte that is not zero, an address that the operation took.
qel::ProcessResult use_gap_byte(Shape first, Shape second, std::size_t offset, const Refusal &refusal) {
    return run_in_child([&] {
        qel_runtime_init();
        Made before = make(first);
        Made after = make(second);
        unsigned char *address = before.end + offset;
        if (address >= after.begin) {
            std::fputs("past", stdout);
            return;
        }
        if (*before.end != 0) std::fputs("no zero byte after the first block: ", stdout);
        char expected[200];
        std::snprintf(expected, sizeof expected, refusal.message, static_cast<void *>(address));
        std::fputs(expected, stdout);
        std::fflush(stdout);
        refusal.use(address);
        std::fputs("accepted", stdout);
    });
}

// Records whose size word and zero byte fill their last granule exactly (5) or spill
// into the next (6), an empty one and the benchmark's 16 bytes; then arrays after
// records (on 16-byte boundaries, past padding) and records after arrays.
TEST(BlockEdges, EveryByteBetweenTwoBlocksIsRefused) {
    struct GapCase {
        Shape first, second;
    };
    const GapCase cases[] = {
        {record(0), record(16)},  {record(1), record(16)}, {record(5), record(16)}, {record(6), record(16)},
        {record(16), record(16)}, {record(22), record(8)}, {record(1), ints(1)},    {record(8), ints(1)},
        {record(22), chars(3)},   {chars(1), record(8)},   {chars(6), record(8)},   {ints(2), record(16)},
    };
    for (const GapCase &c : cases) {
        std::string pair = describe(c.first) + ", then " + describe(c.second);
        for (const Refusal &refusal : refusals) {
            std::size_t offset = 0;
            for (; offset < widest_gap; ++offset) {
                qel::ProcessResult outcome = use_gap_byte(c.first, c.second, offset, refusal);
                if (outcome.out == "past") break;
                std::string where =
                    pair + ": " + refusal.operation + " of the byte " + std::to_string(offset);
                EXPECT_EQ(outcome.ending.exit_status(), 70) << where << ": " << outcome.out;
                EXPECT_EQ(outcome.err, "runtime error: " + outcome.out) << where;
            }
            EXPECT_GE(offset, 1u) << pair << ": no zero byte after the first block";
            EXPECT_LT(offset, widest_gap) << pair;
        }
    }
}

// The alignment an element of that size needs: the largest power of two that divides
// it, up to 16.
std::size_t element_alignment(std::size_t element_size) {
    return std::min<std::size_t>(element_size & -element_size, 16);
}

class ArrayEdges : public ::testing::Test {
  protected:
    void SetUp() override { qel_runtime_init(); }
    void TearDown() override { qel_runtime_cleanup(); }
};

// Each array follows a record of each size, filled to its end, and is followed by a
// record: its elements are aligned and zero-filled, every byte of them is taken, and
// filling them leaves the record before and the zero byte after it as they were.
TEST_F(ArrayEdges, ElementsAreAlignedAfterRecordsOfEverySize) {
    constexpr std::size_t record_alignment = std::max(alignof(void *), alignof(std::int32_t));
    for (std::size_t before = 0; before <= 40; ++before) {
        for (std::size_t element_size : {1, 2, 3, 4, 8, 12, 16, 24}) {
            for (std::int32_t count : {3, 1000}) {  // a small block, and one of its own for the larger sizes
                std::string what = std::to_string(count) + " x " + std::to_string(element_size) +
                                   " after a record of " + std::to_string(before);
                auto *record = static_cast<unsigned char *>(qel_alloc(before));
                std::memset(record, 'r', before);
                qel_array array = qel_array_alloc(element_size, count);
                auto *elements = static_cast<unsigned char *>(qel_array_sub(array, 0, element_size));
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(elements) % element_alignment(element_size), 0u)
                    << what;
                std::size_t bytes = element_size * static_cast<std::size_t>(count);
                for (std::size_t i = 0; i < bytes; ++i) {
                    ASSERT_EQ(elements[i], 0) << what << ", byte " << i;
                    ASSERT_EQ(qel_deref(elements + i), elements + i) << what << ", byte " << i;
                }
                auto *after = static_cast<unsigned char *>(qel_alloc(8));
                EXPECT_EQ(reinterpret_cast<std::uintptr_t>(after) % record_alignment, 0u) << what;
                std::memset(elements, 0xff, bytes);
                EXPECT_EQ(record[before], 0) << what << ": the zero byte after the record";
                EXPECT_EQ(std::strlen(reinterpret_cast<const char *>(record)), before) << what;
                EXPECT_EQ(std::memcmp(after, "\0\0\0\0\0\0\0\0", 8), 0) << what << ": the record after";
            }
        }
    }
}

// Arrays of nearly 16 KiB made one after another: now and then one does not fit where
// the last ended and begins the next region, after its descriptor; each is aligned.
TEST_F(ArrayEdges, ElementsAreAlignedInArraysMadeOneAfterAnother) {
    for (std::size_t element_size : {16, 8, 24, 4, 12}) {
        auto count = static_cast<std::int32_t>(16000 / element_size);
        for (int made = 0; made < 200; ++made) {
            qel_array array = qel_array_alloc(element_size, count);
            auto *first = static_cast<unsigned char *>(qel_array_sub(array, 0, element_size));
            auto *last = static_cast<unsigned char *>(qel_array_sub(array, count - 1, element_size));
            std::string what = "array " + std::to_string(made) + " of " + std::to_string(count) + " x " +
                               std::to_string(element_size);
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(first) % element_alignment(element_size), 0u) << what;
            ASSERT_EQ(first[0] | last[element_size - 1], 0) << what;
            std::memset(first, 0xff, element_size * static_cast<std::size_t>(count));
        }
    }
}

}  // namespace
