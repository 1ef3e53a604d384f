#include "expectation.h"

#include <sstream>
#include <stdexcept>

#include "file_bytes.h"

namespace qel {

namespace {

struct Place {
    const std::filesystem::path &file;
    int line;
};

[[noreturn]] void bad_line(Place place, const std::string &what) {
    throw std::runtime_error(place.file.string() + ":" + std::to_string(place.line) + ": " + what);
}

std::string trimmed(const std::string &text) {
    auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::optional<int> parse_status(const std::string &text, Place place) {
    if (text == "failure") return std::nullopt;
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(text) > 255) {
        bad_line(place, "status '" + text + "' is neither 'failure' nor a number from 0 to 255");
    }
    return std::stoi(text);
}

std::optional<std::string> parse_stderr(const std::string &text, Place place) {
    if (text == "any") return std::nullopt;
    if (text == "empty") return "";
    if (text.starts_with("line ")) return text.substr(5) + "\n";
    bad_line(place, "stderr '" + text + "' is not 'any', 'empty' or 'line TEXT'");
}

std::string parse_bytes(const std::string &hex, Place place) {
    std::istringstream words(hex);
    std::string bytes;
    for (std::string word; words >> word;) {
        if (word.size() != 2 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
            bad_line(place, "record byte '" + word + "' is not two hexadecimal digits");
        }
        bytes += static_cast<char>(std::stoi(word, nullptr, 16));
    }
    return bytes;
}

// "00 ff ff ff ff", or alternatives: "empty or 00".
std::vector<std::string> parse_records(const std::string &text, Place place) {
    std::vector<std::string> records;
    std::string rest = text;
    for (;;) {
        auto separator = rest.find(" or ");
        std::string alternative = trimmed(rest.substr(0, separator));
        if (alternative.empty()) bad_line(place, "record '" + text + "' has an empty alternative");
        records.push_back(alternative == "empty" ? "" : parse_bytes(alternative, place));
        if (separator == std::string::npos) return records;
        rest = rest.substr(separator + 4);
    }
}

void read_line(const std::string &line, Place place, Expectation &expectation, std::string &seen) {
    auto blank = line.find(' ');
    std::string key = line.substr(0, blank);
    std::string values = blank == std::string::npos ? "" : line.substr(blank + 1);
    auto bar = values.find(" | ");
    if (bar == std::string::npos) bad_line(place, "'" + key + "' needs two values: REQUIRED | REFERENCE");
    std::string levels[2] = {trimmed(values.substr(0, bar)), trimmed(values.substr(bar + 3))};
    Demands *demands[2] = {&expectation.required, &expectation.reference};
    for (int i = 0; i < 2; ++i) {
        if (key == "status") {
            demands[i]->status = parse_status(levels[i], place);
        } else if (key == "stderr") {
            demands[i]->err = parse_stderr(levels[i], place);
        } else if (key == "record") {
            demands[i]->records = parse_records(levels[i], place);
        } else {
            bad_line(place, "unknown key '" + key + "' (expected status, stderr or record)");
        }
    }
    if (seen.find(" " + key + " ") != std::string::npos) bad_line(place, "'" + key + "' given twice");
    seen += " " + key + " ";
}

}  // namespace

void read_outcome(const std::filesystem::path &file, Expectation &expectation) {
    std::istringstream lines(read_file(file));
    std::string seen;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        if (trimmed(line).empty() || line[0] == '#') continue;
        read_line(line, {file, number}, expectation, seen);
    }
    for (const char *key : {"status", "stderr", "record"}) {
        if (seen.find(std::string(" ") + key + " ") == std::string::npos)
            bad_line({file, number}, std::string("no '") + key + "' line");
    }
    if (!expectation.reference.status) bad_line({file, number}, "the reference status must be a number");
    if (expectation.required.status && expectation.required.status != expectation.reference.status)
        bad_line({file, number}, "a required status must be the reference status too");
}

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
