#include "process_group.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace qel {

namespace {

// From /proc/PID/stat: "PID (COMMAND) STATE PPID PGRP ...", where COMMAND may hold
// blanks and parentheses.
bool runs_in_group(pid_t pid, pid_t group) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char text[512];
    ssize_t size = read(fd, text, sizeof text - 1);
    close(fd);
    if (size <= 0) return false;
    text[size] = '\0';
    const char *command_end = std::strrchr(text, ')');
    char state = 0;
    int parent = 0;
    int its_group = 0;
    if (command_end == nullptr || std::sscanf(command_end + 1, " %c %d %d", &state, &parent, &its_group) != 3)
        return false;
    return its_group == group && state != 'Z' && state != 'X';
}

}  // namespace

bool group_has_others_running(pid_t group, pid_t leader) {
    DIR *proc = opendir("/proc");
    if (proc == nullptr) return false;
    bool found = false;
    while (dirent *entry = readdir(proc)) {
        char *end = nullptr;
        long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == leader) continue;
        if (runs_in_group(static_cast<pid_t>(pid), group)) {
            found = true;
            break;
        }
    }
    closedir(proc);
    return found;
}

void wait_for_others_to_end(pid_t group, pid_t leader, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (group_has_others_running(group, leader) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace qel
