/*
 * Reads /proc as text and picks process numbers and states out of it. A process can vanish between
 * being listed and being read, so a file or directory that cannot be opened gives an empty result,
 * not an error.
 */
#include "proc_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace qel {

namespace {

std::optional<pid_t> number_of(const std::string &word) {
    char *end = nullptr;
    long number = std::strtol(word.c_str(), &end, 10);
    // The whole word must be a positive number: "123" gives 123, while "self", "12a" and "0" give
    // none.
    if (word.empty() || *end != '\0' || number <= 0) return std::nullopt;
    return static_cast<pid_t>(number);
}

}  // namespace

std::string proc_file(const std::string &path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    std::string text;
    char buffer[4096];
    for (ssize_t size; (size = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size);
    close(fd);
    return text;
}

std::vector<pid_t> proc_numbers_in_directory(const char *path) {
    std::vector<pid_t> numbers;
    DIR *directory = opendir(path);
    if (directory == nullptr) return numbers;
    while (dirent *entry = readdir(directory)) {
        if (auto number = number_of(entry->d_name)) numbers.push_back(*number);
    }
    closedir(directory);
    return numbers;
}

std::vector<pid_t> proc_numbers_in_file(const std::string &path) {
    std::vector<pid_t> numbers;
    std::string text = proc_file(path);
    for (std::size_t at = text.find_first_not_of(" \n"); at != std::string::npos;) {
        std::size_t end = text.find_first_of(" \n", at);
        if (auto number = number_of(text.substr(at, end - at))) numbers.push_back(*number);
        // After a last word with no blank behind it, end is npos; the search from there gives npos
        // too and ends the loop.
        at = text.find_first_not_of(" \n", end);
    }
    return numbers;
}

std::optional<ProcState> proc_state(pid_t pid) {
    std::string text = proc_file("/proc/" + std::to_string(pid) + "/stat");
    // Searched from the end, as the command may hold ")" itself: "7 (a) b) S 1 7" gives state S,
    // parent 1, group 7.
    auto command_end = text.rfind(')');
    ProcState found{};
    int parent = 0, group = 0;
    if (command_end == std::string::npos ||
        std::sscanf(text.c_str() + command_end + 1, " %c %d %d", &found.state, &parent, &group) != 3)
        return std::nullopt;
    found.parent = parent;
    found.group = group;
    return found;
}

}  // namespace qel
