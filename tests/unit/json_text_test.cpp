// JSON text as the reports write it: strings escaped so that any bytes make valid JSON,
// and the reader the tools take reports back with.
#include "json_text.h"

#include <gtest/gtest.h>

#include <string>

#include "json_value.h"

namespace {

TEST(JsonText, EscapesWhatJsonForbidsAndKeepsEveryByteVisible) {
    const struct {
        const char *name;
        std::string bytes;
        std::string json;
    } cases[] = {
        {"plain", "a b", "\"a b\""},
        {"quote and backslash", "\"\\", "\"\\\"\\\\\""},
        {"line end, return, tab", "\n\r\t", "\"\\n\\r\\t\""},
        {"other control bytes", std::string("\0\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\\u007f\""},
        {"valid two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80",
         "\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
        {"a lone continuation byte", "\x80", "\"\\u0080\""},
        {"a byte never in UTF-8", "a\xff", "\"a\\u00ff\""},
        {"an overlong form", "\xc0\xaf", "\"\\u00c0\\u00af\""},
        {"a three-byte overlong form", "\xe0\x80\xaf", "\"\\u00e0\\u0080\\u00af\""},
        {"a surrogate", "\xed\xa0\x80", "\"\\u00ed\\u00a0\\u0080\""},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\"\\u00f4\\u0090\\u0080\\u0080\""},
        {"cut short at the end", "\xe2\x82", "\"\\u00e2\\u0082\""},
        {"cut short by a plain byte", "\xe2x\xac", "\"\\u00e2x\\u00ac\""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(qel::json_string(c.bytes), c.json) << c.name;
        // Read back, the string is the bytes again.
        qel::JsonValue value = qel::parse_json(c.json);
        // Null would mean that the value is no string, so the assertion comes before the
        // dereference; it also leaves the test, skipping the later cases.
        const std::string *read = value.string();
        ASSERT_NE(read, nullptr) << c.name;
        EXPECT_EQ(*read, c.bytes) << c.name;
    }
}

TEST(JsonValue, ReadsWhatTheWritersWriteAndRefusesTheRest) {
    qel::JsonValue value =
        qel::parse_json(" {\"a\": [1, -2.5e3, true, false, null, {}], \"b\": \"\\u00e9\\n\"}\n");
    ASSERT_NE(value.member("a"), nullptr);
    ASSERT_NE(value.member("a")->array(), nullptr);
    EXPECT_EQ(value.member("a")->array()->size(), 6u);
    EXPECT_TRUE(value.member("a")->array()->at(2).is_true());
    EXPECT_FALSE(value.member("a")->array()->at(3).is_true());
    EXPECT_EQ(*value.member("b")->string(), "\xe9\n");
    EXPECT_EQ(value.member("c"), nullptr);
    const struct {
        const char *text;
        const char *why;
    } refused[] = {
        {"", "at byte 0: expected a value"},
        {"{\"a\" 1}", "at byte 5: expected ':'"},
        {"[1, 2", "at byte 5: expected ']'"},
        {"\"open", "at byte 5: a string that is not closed"},
        {"{} x", "at byte 3: text after the value"},
        {"\"\\u12g4\"", "at byte 6: a \\u escape that is not hexadecimal"},
        {"nul", "at byte 0: expected a value"},
    };
    for (const auto &c : refused) {
        try {
            qel::parse_json(c.text);
            ADD_FAILURE() << c.text << " was read";
        } catch (const qel::JsonError &error) {
            EXPECT_STREQ(error.what(), c.why) << c.text;
        }
    }
    // The brackets balance, so only the nesting depth can be the reason for refusing them.
    EXPECT_THROW(qel::parse_json(std::string(100, '[') + std::string(100, ']')), qel::JsonError)
        << "too deep";
}

}  // namespace
