#include "expectation.h"

#include <sstream>
#include <stdexcept>

#include "file_bytes.h"

namespace qel {

namespace {

[[noreturn]] void bad_line(const std::filesystem::path &file, int line, const std::string &what) {
    throw std::runtime_error(file.string() + ":" + std::to_string(line) + ": " + what);
}

std::string parse_record(const std::string &hex, const std::filesystem::path &file, int line) {
    std::istringstream words(hex);
    std::string record;
    for (std::string word; words >> word;) {
        if (word.size() != 2 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            bad_line(file, line, "record byte '" + word + "' is not two hexadecimal digits");
        }
        record += static_cast<char>(std::stoi(word, nullptr, 16));
    }
    return record;
}

int parse_status(const std::string &text, const std::filesystem::path &file, int line) {
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(text) > 255) {
        bad_line(file, line, "status '" + text + "' is not a number from 0 to 255");
    }
    return std::stoi(text);
}

void read_outcome(const std::filesystem::path &file, Expectation &expectation) {
    std::istringstream lines(read_file(file));
    bool has_status = false;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        auto blank = line.find(' ');
        std::string key = line.substr(0, blank);
        std::string value = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (key == "status") {
            expectation.status = parse_status(value, file, number);
            has_status = true;
        } else if (key == "record") {
            expectation.record = parse_record(value, file, number);
        } else if (key == "stderr") {
            expectation.err_contains = value;
        } else {
            bad_line(file, number, "unknown key '" + key + "' (expected status, record or stderr)");
        }
    }
    if (!has_status) bad_line(file, number, "no status line");
}

}  // namespace

Expectation load_expectation(const std::filesystem::path &directory, DataModel data_model) {
    Expectation expectation;
    expectation.name = directory.filename().string();
    expectation.out = read_file(directory / "stdout");
    read_outcome(directory / "outcome", expectation);
    if (std::filesystem::exists(directory / "stdin")) expectation.input = directory / "stdin";
    if (std::filesystem::exists(directory / "trace"))
        expectation.trace = read_for_data_model(directory / "trace", data_model);
    return expectation;
}

}  // namespace qel
