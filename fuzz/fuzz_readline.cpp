// Line input on arbitrary bytes: readline gives each line as a reference split makes it
// (without "\n", or "\r\n"; a last line as it stands), up to a line with a NUL byte or
// the end of the input, where it would end the run.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "check.h"
#include "qelrt.h"
#include "qeltty.h"

namespace {

std::vector<std::string> expected_lines(const std::string &input) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < input.size()) {
        std::size_t feed = input.find('\n', start);
        std::size_t end = feed == std::string::npos ? input.size() : feed;
        std::string line = input.substr(start, end - start);
        if (feed != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        if (line.find('\0') != std::string::npos) break;
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) return 0;
    std::string input(reinterpret_cast<const char *>(data), size);
    std::FILE *source = fmemopen(input.data(), input.size(), "r");
    FUZZ_CHECK(source != nullptr);
    std::FILE *saved = stdin;
    stdin = source;
    qel_runtime_init();
    for (const std::string &line : expected_lines(input)) {
        qel_string got = readline();
        FUZZ_CHECK(std::strlen(got) == line.size() && line == got);
    }
    qel_runtime_cleanup();
    stdin = saved;
    std::fclose(source);
    return 0;
}
