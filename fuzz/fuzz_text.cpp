// The text operations on arbitrary bytes: the input is two strings split at a NUL.
// Lengths add up, joins keep both texts, char arrays give back the string they were
// made of and never let a read pass their end, character codes round-trip.
#include <cstdint>
#include <cstring>
#include <string>

#include "check.h"
#include "qelrt.h"
#include "qeltext.h"
#include "runtime_string.h"

namespace {

std::string until_nul(const std::string &bytes, std::size_t from) {
    if (from > bytes.size()) return "";
    return bytes.substr(from, bytes.find('\0', from) - from);
}

void check_join(const std::string &left, const std::string &right) {
    FUZZ_CHECK(string_length(runtime_string(left)) == static_cast<int32_t>(left.size()));
    qel_string joined = string_join(runtime_string(left), runtime_string(right));
    FUZZ_CHECK(std::strlen(joined) == left.size() + right.size());
    FUZZ_CHECK(std::string(joined) == left + right);
}

void check_round_trip(const std::string &text, std::size_t cut) {
    qel_string stored = runtime_string(text);
    qel_array chars = string_to_chararray(stored);
    for (std::size_t i = 0; i < text.size(); ++i) {
        FUZZ_CHECK(*static_cast<char *>(qel_array_sub(chars, static_cast<int32_t>(i), 1)) == text[i]);
    }
    qel_string back = string_from_chararray(chars);
    FUZZ_CHECK(back != stored && text == back);
    if (cut < text.size()) {
        *static_cast<char *>(qel_array_sub(chars, static_cast<int32_t>(cut), 1)) = '\0';
        FUZZ_CHECK(text.substr(0, cut) == string_from_chararray(chars));
    }
}

void check_codes(const std::string &text) {
    for (unsigned char byte : text) {
        if (byte > 127) continue;
        FUZZ_CHECK(char_ord(char_chr(byte)) == byte);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char *>(data), size);
    std::string left = until_nul(bytes, 0);
    std::string right = until_nul(bytes, left.size() + 1);
    qel_runtime_init();
    check_join(left, right);
    check_round_trip(left, size % (left.size() + 1));
    check_codes(left);
    qel_runtime_cleanup();
    return 0;
}
