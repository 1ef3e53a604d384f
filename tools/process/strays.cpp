#include "strays.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "interruption.h"

namespace qel {

namespace {

std::atomic<bool> reaper{false};

std::string contents_of(const std::string &path) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "";
    std::string text;
    char buffer[4096];
    for (ssize_t size; (size = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, size);
    close(fd);
    return text;
}

// The names of a directory's entries, separated by blanks.
std::string contents_of_directory(const char *path) {
    std::string names;
    DIR *directory = opendir(path);
    if (directory == nullptr) return names;
    while (dirent *entry = readdir(directory)) names += std::string(entry->d_name) + " ";
    closedir(directory);
    return names;
}

std::vector<pid_t> numbers_in(const std::string &text) {
    std::vector<pid_t> numbers;
    const char *at = text.c_str();
    for (char *end = nullptr;; at = end) {
        while (*at == ' ' || *at == '\n') ++at;
        if (*at == '\0') break;
        long number = std::strtol(at, &end, 10);
        if (end == at || (*end != ' ' && *end != '\n' && *end != '\0')) {
            end = const_cast<char *>(std::strpbrk(at, " \n"));  // a name that is not a number
            if (end == nullptr) break;
            continue;
        }
        if (number > 0) numbers.push_back(static_cast<pid_t>(number));
    }
    return numbers;
}

// "PID (COMMAND) STATE PPID ...": the state and the parent, after the last ')'.
bool parent_and_state(pid_t pid, pid_t &parent, char &state) {
    std::string text = contents_of("/proc/" + std::to_string(pid) + "/stat");
    auto command_end = text.rfind(')');
    int its_parent = 0;
    if (command_end == std::string::npos ||
        std::sscanf(text.c_str() + command_end + 1, " %c %d", &state, &its_parent) != 2)
        return false;
    parent = its_parent;
    return true;
}

// The children of every thread of the tool, from /proc/self/task/TID/children; where the
// system keeps no such list, those of a walk through /proc.
std::vector<pid_t> children_of_the_tool() {
    std::vector<pid_t> children;
    std::string own_list = "/proc/self/task/" + std::to_string(getpid()) + "/children";
    if (access(own_list.c_str(), R_OK) == 0) {
        for (pid_t task : numbers_in(contents_of_directory("/proc/self/task"))) {
            auto listed = numbers_in(contents_of("/proc/self/task/" + std::to_string(task) + "/children"));
            children.insert(children.end(), listed.begin(), listed.end());
        }
        return children;
    }
    for (pid_t pid : numbers_in(contents_of_directory("/proc"))) {
        pid_t parent = 0;
        char state = 0;
        if (parent_and_state(pid, parent, state) && parent == getpid()) children.push_back(pid);
    }
    return children;
}

// The environment of a process.  One caught in the middle of exec shows none for a
// moment, so an empty one is read again a few times before it is believed.
std::string environment_of(pid_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/environ";
    std::string environment = contents_of(path);
    for (int attempt = 0; environment.empty() && attempt < 20; ++attempt) {
        usleep(1000);
        environment = contents_of(path);
    }
    return environment;
}

// The run number a process carries in its environment; 0: none.
unsigned long run_of(pid_t pid) {
    std::string environment = environment_of(pid);
    std::string key = std::string(run_variable) + "=";
    for (std::size_t at = 0; at < environment.size(); at = environment.find('\0', at) + 1) {
        if (environment.compare(at, key.size(), key) == 0)
            return std::strtoul(environment.c_str() + at + key.size(), nullptr, 10);
        if (environment.find('\0', at) == std::string::npos) break;
    }
    return 0;
}

}  // namespace

bool become_subreaper() {
    if (!reaper) reaper = prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;
    return reaper;
}

bool is_subreaper() { return reaper; }

unsigned long next_run_number() {
    static std::atomic<unsigned long> last{0};
    return ++last;
}

std::size_t end_strays(unsigned long run) {
    std::unique_lock hold(strays::start_lock());
    static std::map<unsigned long, std::size_t> ended_for_others;
    std::set<pid_t> seen;
    std::size_t own = 0;
    // Each round ends what is there now; what those started comes back in the next one.
    for (;;) {
        std::vector<pid_t> strays;
        for (pid_t child : children_of_the_tool()) {
            if (!interruption::is_registered(child)) strays.push_back(child);
        }
        if (strays.empty()) break;
        for (pid_t stray : strays) {
            pid_t parent = 0;
            char state = 0;
            if (parent_and_state(stray, parent, state) && state != 'Z' && state != 'X' &&
                seen.insert(stray).second) {
                unsigned long origin = run_of(stray);
                if (run == 0 || origin == 0 || origin == run) {
                    ++own;
                } else {
                    ++ended_for_others[origin];
                }
            }
            kill(stray, SIGKILL);
        }
        for (pid_t stray : strays) {
            while (waitpid(stray, nullptr, 0) < 0 && errno == EINTR) {
            }
        }
    }
    if (auto credited = ended_for_others.find(run); run != 0 && credited != ended_for_others.end()) {
        own += credited->second;
        ended_for_others.erase(credited);
    }
    return own;
}

namespace strays {

std::shared_mutex &start_lock() {
    static std::shared_mutex lock;
    return lock;
}

}  // namespace strays

}  // namespace qel
