// The strings program's functions called directly: the letter range's bounds, strings
// without letters to change, the empty string, and an input left as it was.
#include "string_lower.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime_string.h"

namespace {

// Each char and its lower case: the letters' bounds and the codes just outside them (64
// and 91 around the capitals, 96 and 123 around the small letters), and others.
const struct {
    qel_char in, out;
} chars[] = {
    {'A', 'a'}, {'M', 'm'}, {'Z', 'z'}, {'@', '@'}, {'[', '['},   {'a', 'a'},
    {'z', 'z'}, {'`', '`'}, {'{', '{'}, {'0', '0'}, {'\0', '\0'}, {127, 127},
};

class StringLower : public ::testing::Test {
  protected:
    void SetUp() override { qel_runtime_init(); }
    void TearDown() override { qel_runtime_cleanup(); }
};

TEST_F(StringLower, LowersExactlyTheLettersFromAToZ) {
    const struct {
        const char *input, *lowered;
    } cases[] = {
        {"HEllo There!?", "hello there!?"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"},
        {"0123 ,.!?\t~\x7f", "0123 ,.!?\t~\x7f"},
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_STREQ(_qel_string_lower(c.input), c.lowered) << c.input;
    std::string input, lowered;  // every char of the table but the NUL, in one string
    for (const auto &c : chars) {
        if (c.in == '\0') continue;
        input += c.in;
        lowered += c.out;
    }
    EXPECT_EQ(_qel_string_lower(runtime_string(input)), lowered) << input;
}

TEST_F(StringLower, LeavesTheInputUnchanged) {
    qel_string input = runtime_string("MIXED Case");
    qel_string lowered = _qel_string_lower(input);
    EXPECT_STREQ(input, "MIXED Case");
    EXPECT_STREQ(lowered, "mixed case");
    EXPECT_NE(static_cast<const void *>(lowered), static_cast<const void *>(input));
}

TEST(CharToLower, ChangesOnlyUpperCaseLetters) {
    for (const auto &c : chars) EXPECT_EQ(_qel_char_tolower(c.in), c.out) << "code " << int{c.in};
}

}  // namespace
