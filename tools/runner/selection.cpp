#include "selection.h"

#include <fnmatch.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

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
    auto near = nearest_names(pattern, all);
    return near.empty() ? text + " (--list shows them)" : text + "; did you mean " + or_list(near) + "?";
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
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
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
            if (fnmatch(pattern.c_str(), all[i].c_str(), 0) == 0) chosen[i] = matched = true;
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
        if (std::find(all.begin(), all.end(), name) == all.end()) {
            throw std::runtime_error(file.string() + ":" + std::to_string(number) + ": " +
                                     unknown_name(name, all));
        }
        names.insert(name);
    }
    return names;
}

}  // namespace qel
