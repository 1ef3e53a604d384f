// The strings program's functions: the letter range's bounds, strings without letters
// to change, the empty string, and an input left as it was.
#include "lowercase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Each TEST_F gets the runtime started before it and cleaned up after it; the calls to qel_alloc
// and _qel_string_lower run between the two.
class Lowercase : public ::testing::Test {
  protected:
    void SetUp() override { qel_runtime_init(); }
    void TearDown() override { qel_runtime_cleanup(); }
};

TEST_F(Lowercase, LowersExactlyTheLettersFromAToZ) {
    const struct {
        const char *input, *lowered;
    } cases[] = {
        {"HEllo There!?", "hello there!?"},
        {"@AZ[", "@az["},  // codes 64 and 91 lie just outside the range
        {"`az{", "`az{"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"},
        {"0123 ,.!?\t~", "0123 ,.!?\t~"},
        {"", ""},
    };
    for (const auto &c : cases) {
        qel_string lowered = _qel_string_lower(c.input);
        EXPECT_STREQ(lowered, c.lowered) << c.input;
        EXPECT_EQ(std::strlen(lowered), std::strlen(c.input)) << c.input;
    }
}

TEST_F(Lowercase, LeavesTheInputUnchanged) {
    // sizeof counts the literal's NUL, 11 bytes for ten characters, so the copy is a terminated
    // string in writable storage, where a change made in place would show.
    auto *input = static_cast<char *>(qel_alloc(sizeof "MIXED Case"));
    std::memcpy(input, "MIXED Case", sizeof "MIXED Case");
    qel_string lowered = _qel_string_lower(input);
    EXPECT_STREQ(input, "MIXED Case");
    EXPECT_STREQ(lowered, "mixed case");
    // The casts make EXPECT_NE compare and print addresses, not characters: the lowered string
    // must have storage of its own.
    EXPECT_NE(static_cast<const void *>(lowered), static_cast<const void *>(input));
}

TEST(CharToLower, ChangesOnlyUpperCaseLetters) {
    for (int code = 0; code < 128; ++code) {
        auto c = static_cast<qel_char>(code);
        // 'A' is 65 and 65 + 32 is 97, 'a'; 64 and 91, next to the range, must come back as they
        // are.
        qel_char expected = code >= 'A' && code <= 'Z' ? static_cast<qel_char>(code + 32) : c;
        EXPECT_EQ(_qel_char_tolower(c), expected) << "code " << code;
    }
}

}  // namespace
