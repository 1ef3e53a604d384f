/*
 * Turns a directory of expectations and the chosen options into the cases that a run works on.
 * programs_in lists the case names in sorted order, and read_name_list and load_chosen match what
 * the user wrote against such a list. The loaded expectations then drive existing_programs and
 * case_listing, which go from a case back to its program. Nothing is kept between calls.
 */
#include "suite_cases.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "data_model.h"
#include "escape.h"
#include "expectation.h"
#include "file_bytes.h"
#include "name_selection.h"
#include "runtime_selection.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

// A text of blanks alone returns early, because substr with npos as its start would throw. The
// carriage return is stripped too, so a list with CRLF line ends reads the same.
std::string trimmed(const std::string &text) {
    auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::vector<std::string> programs_in(const fs::path &expected_dir) {
    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(expected_dir)) {
        if (!entry.is_directory()) continue;
        std::string program = entry.path().filename().string();
        // A program with a cases directory is listed through its cases alone: cases/a and cases/b
        // under arrays give arrays.a and arrays.b, not arrays. An empty cases directory gives no
        // name.
        if (!fs::is_directory(entry.path() / "cases")) {
            names.push_back(program);
            continue;
        }
        for (const auto &each : fs::directory_iterator(entry.path() / "cases")) {
            if (each.is_directory()) names.push_back(program + "." + each.path().filename().string());
        }
    }
    // Directory iteration has no specified order, so the sort is what makes the order repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::set<std::string> read_name_list(const fs::path &file, const std::vector<std::string> &all) {
    std::istringstream lines(read_file(file));
    std::set<std::string> names;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        // Without a '#', find gives npos and substr keeps the whole line; "arrays  # slow" becomes
        // "arrays".
        std::string name = trimmed(line.substr(0, line.find('#')));
        if (name.empty()) continue;
        bool known = false;
        for (const auto &each : all) {
            // The loop goes on after a match, since a program's name may stand for several cases.
            if (each != name && program_of(each) != name) continue;
            names.insert(each);
            known = true;
        }
        // Blank and comment lines are counted as well, so the number in the message is the line's
        // place in the file.
        if (!known)
            throw std::runtime_error(file.string() + ":" + std::to_string(number) + ": " +
                                     unknown_name(name, all, "program"));
    }
    return names;
}

std::vector<Expectation> load_chosen(const Options &options, const std::vector<std::string> &all) {
    std::vector<Expectation> expectations;
    for (const auto &name : select_names(all, options.selection, "program")) {
        Expectation expectation =
            load_case(options.expected_dir, name, data_model_of(options.program_dir / program_of(name)));
        // Whether a case fails is known from its loaded expectation, so this filter comes after
        // the selection by name.
        if (!options.returning_only || !expectation.fails()) expectations.push_back(std::move(expectation));
    }
    require_cases(expectations.size(), options.selection,
                  options.returning_only ? "returning program" : "program");
    return expectations;
}

std::vector<fs::path> existing_programs(const Options &options,
                                        const std::vector<Expectation> &expectations) {
    std::vector<fs::path> programs;
    for (const auto &expectation : expectations) {
        fs::path program = options.program_dir / expectation.program;
        // Cases such as arrays.a and arrays.b share one program; the first to name it fixes its
        // place in the list.
        if (fs::exists(program) && std::find(programs.begin(), programs.end(), program) == programs.end())
            programs.push_back(program);
    }
    return programs;
}

std::string case_listing(const Options &options, const std::vector<Expectation> &expectations) {
    std::size_t width = 0;
    // Measured on the escaped names, which are what is printed, and over every expectation, so the
    // padding below never subtracts a larger size from a smaller one.
    for (const auto &expectation : expectations)
        width = std::max(width, visible_inline(expectation.name).size());
    std::string text;
    for (const auto &expectation : expectations) {
        fs::path program = options.program_dir / expectation.program;
        if (!fs::exists(program)) continue;
        std::string name = visible_inline(expectation.name);
        std::string line = name + std::string(width - name.size(), ' ') + " ";
        for (const auto &library : runtime_libraries_of(program)) line += " " + library;
        text += line + "\n";
        std::string checks = options.verbose ? program_checks(options.expected_dir, expectation.program) : "";
        if (!checks.empty()) text += "    checks " + checks + "\n";
    }
    return text;
}

}  // namespace qel
