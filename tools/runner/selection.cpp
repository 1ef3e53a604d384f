#include "selection.h"

#include <fnmatch.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "expectation.h"
#include "file_bytes.h"

namespace qel {

namespace fs = std::filesystem;

namespace {

std::size_t edit_distance(const std::string &a, const std::string &b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string or_list(const std::vector<std::string> &names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return text;
}

std::string unknown_name(const std::string &pattern, const std::vector<std::string> &all) {
    std::string text = "no program matches '" + pattern + "'";
    std::vector<std::string> names = all;
    for (const auto &each : all) {
        if (program_of(each) != each &&
            std::find(names.begin(), names.end(), program_of(each)) == names.end())
            names.push_back(program_of(each));
    }
    auto near = nearest_names(pattern, names);
    return near.empty() ? text + " (--list shows them)" : text + "; did you mean " + or_list(near) + "?";
}

// A case is chosen by its own name or by its program's, which stands for all its cases.
bool matches(const std::string &pattern, const std::string &case_name) {
    return fnmatch(pattern.c_str(), case_name.c_str(), 0) == 0 ||
           fnmatch(pattern.c_str(), program_of(case_name).c_str(), 0) == 0;
}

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
        if (!fs::is_directory(entry.path() / "cases")) {
            names.push_back(program);
            continue;
        }
        for (const auto &each : fs::directory_iterator(entry.path() / "cases")) {
            if (each.is_directory()) names.push_back(program + "." + each.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> select_programs(const std::vector<std::string> &all,
                                         const std::vector<std::string> &patterns) {
    if (patterns.empty()) return all;
    std::vector<bool> chosen(all.size());
    for (const auto &pattern : patterns) {
        bool matched = false;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (matches(pattern, all[i])) chosen[i] = matched = true;
        }
        if (!matched) throw std::invalid_argument(unknown_name(pattern, all));
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (chosen[i]) names.push_back(all[i]);
    }
    return names;
}

std::vector<std::string> nearest_names(const std::string &name, const std::vector<std::string> &all) {
    std::size_t limit = std::max<std::size_t>(2, name.size() / 3);
    std::size_t best = limit + 1;
    std::vector<std::string> near;
    for (const auto &candidate : all) {
        std::size_t distance = edit_distance(name, candidate);
        if (distance < best) {
            best = distance;
            near.clear();
        }
        if (distance == best) near.push_back(candidate);
    }
    return near;
}

std::set<std::string> read_name_list(const fs::path &file, const std::vector<std::string> &all) {
    std::istringstream lines(read_file(file));
    std::set<std::string> names;
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        std::string name = trimmed(line.substr(0, line.find('#')));
        if (name.empty()) continue;
        bool known = false;
        for (const auto &each : all) {
            if (each != name && program_of(each) != name) continue;
            names.insert(each);
            known = true;
        }
        if (!known)
            throw std::runtime_error(file.string() + ":" + std::to_string(number) + ": " +
                                     unknown_name(name, all));
    }
    return names;
}

}  // namespace qel
