// The form search on arbitrary output, against the console calls of a few programs: what it
// learns explains the output exactly, what it rejects it rejects at a byte of the output,
// the forms hold no byte they may not, and its work stays linear in the output.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check.h"
#include "forms.h"

namespace {

// The first input byte picks the calls; the rest is the run's stdout.
const char *const traces[] = {
    ("printint(-2147483648)\nprint(\"   \")\nprintint(2147483647)\nprint(\"   \")\nprintint(-375)\n"
     "printint(12)\nprintln(\"\")\nprintln(\"x \")\n"),
    "println(\"a\")\nprintln(\"\")\nprintln(\"\\r\")\nprintint(0)\nprintint(-1)\n",
    "print(\"Hello, \")\nprintint(7)\nprint(\"!\")\nprintln(\"\")\n",
};

bool holds_no_digit_or_line_end(std::string_view text) {
    return text.find_first_of("0123456789\r\n") == std::string_view::npos;
}

void check_forms(const qel::OutputForms &forms) {
    FUZZ_CHECK(holds_no_digit_or_line_end(forms.int_prefix));
    FUZZ_CHECK(holds_no_digit_or_line_end(forms.int_suffix));
    FUZZ_CHECK(!forms.line_end.empty());
    FUZZ_CHECK(forms.line_end.find_first_not_of("\r\n") == std::string::npos);
}

void check_search(const std::vector<qel::Segment> &segments, std::string_view out, bool prefix_only) {
    qel::FormMatch match = qel::learn_forms(segments, out, prefix_only);
    FUZZ_CHECK(match.steps <= 64 * (out.size() + 1) + 1024);
    if (!match.matched) {
        FUZZ_CHECK(match.furthest <= out.size());
        check_forms(match.partial);
        return;
    }
    check_forms(match.forms);
    std::string expected = qel::render(segments, match.forms);
    FUZZ_CHECK(expected.size() == match.length);
    FUZZ_CHECK(prefix_only ? out.starts_with(expected) : out == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    const char *trace = traces[data[0] % std::size(traces)];
    std::vector<qel::Segment> segments = *qel::console_output_of(trace);
    segments.push_back({qel::Segment::Kind::text, "0\n", 0});
    std::string_view out(reinterpret_cast<const char *>(data + 1), size - 1);
    check_search(segments, out, false);
    check_search(segments, out, true);
    return 0;
}
