/*
 * Loads what a program or a case is expected to do from the files of its directory. read_lines
 * splits an outcome file into keys and columns, and read_value passes each value to the parser for
 * its key, filling one Demands per column. load_expectation adds the output, input, trace and
 * accepted alternatives, and load_case sets the names for a case. A malformed line throws from
 * bad_line with its file and number, so no partly read expectation is returned.
 */
#include "expectation.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "file_bytes.h"

namespace qel {

const char *level_name(Level level) { return level == Level::reference ? "reference" : "required"; }

namespace {

// Refers to the path without copying it, so a Place must not outlive the path it was made from.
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
    // Length and digits are tested before the conversion, so stoi can neither throw nor overflow:
    // "256" gets as far as the range test and fails there, while "007" is taken as 7.
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(text) > 255) {
        bad_line(place, "status '" + text + "' is neither 'failure' nor a number from 0 to 255");
    }
    return std::stoi(text);
}

// "any" gives no value and "empty" a string without bytes, so whoever reads the result must tell
// an absent value from an empty one.
std::optional<std::string> parse_stderr(const std::string &text, Place place) {
    if (text == "any") return std::nullopt;
    if (text == "empty") return "";
    // The line feed that getline removed is put back: "line oops" stands for "oops" and a line
    // feed.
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
        // "00 ff" gives two bytes; the zero byte is kept, as the string goes by its length.
        bytes += static_cast<char>(std::stoi(word, nullptr, 16));
    }
    return bytes;
}

// "00 ff ff ff ff", or alternatives: "empty or 00".
std::vector<std::string> parse_records(const std::string &text, Place place) {
    std::vector<std::string> records;
    std::string rest = text;
    // In "empty or 00" the separator is at 5, so the rest starts at 9 with "00", and the result is
    // an empty record and a record of one zero byte. An empty record has to be written as "empty",
    // since a blank alternative is refused.
    for (;;) {
        auto separator = rest.find(" or ");
        std::string alternative = trimmed(rest.substr(0, separator));
        if (alternative.empty()) bad_line(place, "record '" + text + "' has an empty alternative");
        records.push_back(alternative == "empty" ? "" : parse_bytes(alternative, place));
        if (separator == std::string::npos) return records;
        rest = rest.substr(separator + 4);
    }
}

// The values of a line after its key: REQUIRED | REFERENCE, or one value in a one-column file.
std::vector<std::string> values_of(const std::string &key, const std::string &values, std::size_t columns,
                                   Place place) {
    // The bar counts only with a blank on each side, and the first one splits: "failure | 3" has
    // it at 7 and gives "failure" and "3". Any further bar stays in the second value.
    auto bar = values.find(" | ");
    if (columns == 1) {
        if (bar != std::string::npos) bad_line(place, "'" + key + "' takes one value here, with no '|'");
        return {trimmed(values)};
    }
    if (bar == std::string::npos) bad_line(place, "'" + key + "' needs two values: REQUIRED | REFERENCE");
    return {trimmed(values.substr(0, bar)), trimmed(values.substr(bar + 3))};
}

void read_value(const std::string &key, const std::string &value, Place place, Demands &demands) {
    if (key == "status") {
        demands.status = parse_status(value, place);
    } else if (key == "stderr") {
        demands.err = parse_stderr(value, place);
    } else if (key == "record") {
        demands.records = parse_records(value, place);
    } else {
        bad_line(place, "unknown key '" + key + "' (expected status, stderr or record)");
    }
}

// Reads the key of each line into the demands, one for each column; `about`, when it is
// given, takes the line's text whole.  Returns the number of lines.
int read_lines(const std::filesystem::path &file, std::vector<Demands *> demands, std::string *about) {
    std::istringstream lines(read_file(file));
    // The keys met so far, each between blanks, so that a search for a whole key cannot match part
    // of a longer one.
    std::string seen;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        Place place{file, ++number};
        // A key or a '#' must be in the first column: an indented line yields an empty key, which
        // is refused.
        if (trimmed(line).empty() || line[0] == '#') continue;
        auto blank = line.find(' ');
        std::string key = line.substr(0, blank);
        std::string values = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (seen.find(" " + key + " ") != std::string::npos) bad_line(place, "'" + key + "' given twice");
        seen += " " + key + " ";
        // Handled before the split into columns, so its text may contain a bar.
        if (about != nullptr && key == "about") {
            *about = trimmed(values);
            continue;
        }
        auto columns = values_of(key, values, demands.size(), place);
        for (std::size_t i = 0; i < demands.size(); ++i) read_value(key, columns[i], place, *demands[i]);
    }
    std::vector<const char *> keys = {"status", "stderr", "record"};
    if (about != nullptr) keys.push_back("about");
    for (const char *key : keys) {
        if (seen.find(std::string(" ") + key + " ") == std::string::npos)
            bad_line({file, number}, std::string("no '") + key + "' line");
    }
    return number;
}

std::vector<Accepted> load_accepted(const std::filesystem::path &directory, DataModel data_model) {
    std::vector<Accepted> accepted;
    // Having no alternatives is normal, so a missing directory gives an empty list.
    if (!std::filesystem::is_directory(directory)) return accepted;
    std::vector<std::filesystem::path> choices;
    for (const auto &entry : std::filesystem::directory_iterator(directory)) choices.push_back(entry.path());
    // A directory is listed in no fixed order; sorting keeps the alternatives in the same order on
    // every system.
    std::sort(choices.begin(), choices.end());
    for (const auto &choice : choices) {
        Accepted one;
        read_lines(choice / "outcome", {&one.demands}, &one.about);
        one.out = read_file(choice / "stdout");
        one.trace = read_for_data_model(choice / "trace", data_model);
        accepted.push_back(std::move(one));
    }
    return accepted;
}

// The outcome file: the demands of both levels, the reference status a number that a
// required status, if any, repeats.
void read_outcome(const std::filesystem::path &file, Expectation &expectation) {
    // The order of the two pointers is the order of the columns: required first, then reference.
    // The line count returned places the errors below at the end of the file.
    Place end{file, read_lines(file, {&expectation.required, &expectation.reference}, nullptr)};
    if (!expectation.reference.status) bad_line(end, "the reference status must be a number");
    // "failure | 3" and "3 | 3" pass; "2 | 3" is refused.
    if (expectation.required.status && expectation.required.status != expectation.reference.status)
        bad_line(end, "a required status must be the reference status too");
}

}  // namespace

std::string program_checks(const std::filesystem::path &expected_dir, const std::string &program) {
    std::filesystem::path file = expected_dir / program / "checks";
    if (!std::filesystem::exists(file)) return "";
    std::string text = read_file(file);
    // Only the first line counts; without a line feed, find gives npos and the whole text is
    // returned.
    return text.substr(0, text.find('\n'));
}

Expectation load_expectation(const std::filesystem::path &directory, DataModel data_model) {
    Expectation expectation;
    // A path that ends in a slash has an empty filename, so the directory must be given without
    // one.
    expectation.name = directory.filename().string();
    expectation.program = expectation.name;
    expectation.out = read_file(directory / "stdout");
    read_outcome(directory / "outcome", expectation);
    if (std::filesystem::exists(directory / "stdin")) expectation.input = directory / "stdin";
    if (std::filesystem::exists(directory / "trace"))
        expectation.trace = read_for_data_model(directory / "trace", data_model);
    expectation.accepted = load_accepted(directory / "accepts", data_model);
    return expectation;
}

Expectation load_case(const std::filesystem::path &expected_dir, const std::string &name,
                      DataModel data_model) {
    // This names the expectation after the last part of the path, so for "echo.long" both names
    // come back as "long"; they are then set to "echo.long" and "echo".
    Expectation expectation = load_expectation(case_directory(expected_dir, name), data_model);
    expectation.name = name;
    expectation.program = program_of(name);
    return expectation;
}

std::string program_of(const std::string &case_name) { return case_name.substr(0, case_name.find('.')); }

std::filesystem::path case_directory(const std::filesystem::path &expected_dir, const std::string &name) {
    // The first dot splits, as in program_of, and the two must agree: "a.b.c" is the case "b.c" of
    // program "a", in a/cases/b.c.
    auto dot = name.find('.');
    if (dot == std::string::npos) return expected_dir / name;
    return expected_dir / name.substr(0, dot) / "cases" / name.substr(dot + 1);
}

}  // namespace qel
