// Our console and text libraries beside a libqelrt whose storage comes filled with 0xa5
// rather than zeros (these tests run with that runtime first on the library path): every
// string and char array they make ends where its text does, by their own doing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "qelrt.h"
#include "qeltext.h"
#include "qeltty.h"

namespace {

constexpr unsigned char fill_byte = 0xa5;

class BesideUnzeroedStorage : public ::testing::Test {
  protected:
    void SetUp() override { qel_runtime_init(); }
    void TearDown() override { qel_runtime_cleanup(); }
};

// The bytes of a string up to and with the byte at `length`, as text that shows a
// missing terminator as the fill byte.
std::string text_and_end(qel_string string, std::size_t length) { return std::string(string, length + 1); }

std::string with_nul(const std::string &text) { return text + '\0'; }

TEST_F(BesideUnzeroedStorage, TheRuntimeInUseLeavesItsStorageFilled) {
    auto *bytes = static_cast<const unsigned char *>(qel_alloc(8));
    EXPECT_EQ(bytes[7], fill_byte) << "not beside the unzeroed runtime: the tests below would prove nothing";
}

TEST_F(BesideUnzeroedStorage, AJoinedStringEndsAfterBothTexts) {
    struct Case {
        const char *left, *right;
    };
    for (Case c : {Case{"ab", "cd"}, Case{"", "x"}, Case{"Hello, ", ""}, Case{"", ""}}) {
        std::string expected = std::string(c.left) + c.right;
        EXPECT_EQ(text_and_end(string_join(c.left, c.right), expected.size()), with_nul(expected))
            << c.left << " + " << c.right;
    }
    qel_string inner = string_join("ab", "c");
    EXPECT_EQ(text_and_end(string_join(inner, inner), 6), with_nul("abcabc"));
}

TEST_F(BesideUnzeroedStorage, ACharArrayHoldsANulAfterTheChars) {
    for (const char *text : {"", "a", "Hello"}) {
        qel_array chars = string_to_chararray(text);
        auto length = static_cast<int32_t>(std::strlen(text));
        EXPECT_EQ(*static_cast<const char *>(qel_array_sub(chars, length, 1)), '\0') << text;
        qel_string back = string_from_chararray(chars);
        EXPECT_EQ(text_and_end(back, std::strlen(text)), with_nul(text));
    }
}

TEST_F(BesideUnzeroedStorage, AStringFromACharArrayEndsAtTheFirstNul) {
    qel_array chars = string_to_chararray("Hello");
    *static_cast<char *>(qel_deref(qel_array_sub(chars, 2, 1))) = '\0';
    EXPECT_EQ(text_and_end(string_from_chararray(chars), 2), with_nul("He"));
}

TEST_F(BesideUnzeroedStorage, AReadLineEndsAtItsText) {
    char input[] = "first\r\nsecond\n\nlast";
    std::FILE *saved = stdin;
    stdin = fmemopen(input, std::strlen(input), "r");
    ASSERT_NE(stdin, nullptr);
    for (const char *line : {"first", "second", "", "last"})
        EXPECT_EQ(text_and_end(readline(), std::strlen(line)), with_nul(line));
    std::fclose(stdin);
    stdin = saved;
}

}  // namespace
