// The strings program's functions called directly: the letter range's bounds, strings
// without letters to change, the empty string, and an input left as it was.
#include "string_lower.h"

#include <gtest/gtest.h>

#include "runtime_string.h"

namespace {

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
        {"@AZ[", "@az["},  // codes 64 and 91 lie just outside the range
        {"`az{", "`az{"},  // so do 96 and 123, around the lower-case letters
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"},
        {"0123 ,.!?\t~\x7f", "0123 ,.!?\t~\x7f"},
        {"", ""},
    };
    for (const auto &c : cases) EXPECT_STREQ(_qel_string_lower(c.input), c.lowered) << c.input;
}

TEST_F(StringLower, LeavesTheInputUnchanged) {
    qel_string input = runtime_string("MIXED Case");
    qel_string lowered = _qel_string_lower(input);
    EXPECT_STREQ(input, "MIXED Case");
    EXPECT_STREQ(lowered, "mixed case");
    EXPECT_NE(static_cast<const void *>(lowered), static_cast<const void *>(input));
}

TEST(CharToLower, ChangesOnlyUpperCaseLetters) {
    const struct {
        qel_char in, out;
    } cases[] = {
        {'A', 'a'}, {'M', 'm'}, {'Z', 'z'}, {'@', '@'}, {'[', '['},   {'a', 'a'},
        {'z', 'z'}, {'`', '`'}, {'{', '{'}, {'0', '0'}, {'\0', '\0'}, {127, 127},
    };
    for (const auto &c : cases) EXPECT_EQ(_qel_char_tolower(c.in), c.out) << "code " << int{c.in};
}

}  // namespace
