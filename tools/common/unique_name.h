// Names for files and directories made beside another, unique across the processes and
// threads that may make them in the same directory at once.
#pragma once

#include <unistd.h>

#include <atomic>
#include <string>

namespace qel {

// ".NAME.PID.N": hidden, and never the name of another's.
inline std::string unique_name_beside(const std::string &name) {
    static std::atomic<unsigned long> made{0};
    return "." + name + "." + std::to_string(getpid()) + "." + std::to_string(made++);
}

}  // namespace qel
