// A colon-separated search path (LD_LIBRARY_PATH, LD_PRELOAD) with a directory or file
// put first.
#pragma once

#include <string>

namespace qel {

// current: the variable's value, or null when it is not set.
inline std::string search_path_with_first(const std::string &first, const char *current) {
    return current != nullptr && *current != '\0' ? first + ":" + current : first;
}

}  // namespace qel
