/*
 * Finds the suite's cases from the directory layout, and reads list files that name some of them.
 * Names from a list are checked against the cases given, and a program's name widens to all its
 * cases.
 */
#include "selection.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "expectation.h"
#include "file_bytes.h"
#include "name_selection.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

std::string trimmed(const std::string &text) {
    // Counting the carriage return as blank lets lists with CRLF line ends match.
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
        // Without a "cases" directory the program is itself the case. With one, only its
        // subdirectories count, so an empty "cases" adds nothing.
        if (!fs::is_directory(entry.path() / "cases")) {
            names.push_back(program);
            continue;
        }
        for (const auto &each : fs::directory_iterator(entry.path() / "cases")) {
            if (each.is_directory()) names.push_back(program + "." + each.path().filename().string());
        }
    }
    // Directory iteration has no specified order, so sorting is what makes the order repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::set<std::string> read_name_list(const fs::path &file, const std::vector<std::string> &all) {
    std::istringstream lines(read_file(file));
    std::set<std::string> names;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        // Without a '#', find gives npos and substr keeps the whole line.
        std::string name = trimmed(line.substr(0, line.find('#')));
        if (name.empty()) continue;
        bool known = false;
        // Goes on after a match: given "p", both "p.a" and "p.b" are inserted. The set absorbs
        // names listed twice.
        for (const auto &each : all) {
            if (each != name && program_of(each) != name) continue;
            names.insert(each);
            known = true;
        }
        if (!known)
            throw std::runtime_error(file.string() + ":" + std::to_string(number) + ": " +
                                     unknown_name(name, all, "program"));
    }
    return names;
}

}  // namespace qel
