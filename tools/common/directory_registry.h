// Every temporary directory the tool holds, so that a tool interrupted by a signal can
// remove those that unwinding would not reach.  Thread-safe.
#pragma once

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace qel {

namespace detail {

struct DirectoryRegistry {
    std::mutex lock;
    std::vector<std::filesystem::path> paths;
};

inline DirectoryRegistry &directory_registry() {
    static DirectoryRegistry registry;
    return registry;
}

}  // namespace detail

inline void register_directory(const std::filesystem::path &path) {
    auto &registry = detail::directory_registry();
    std::lock_guard hold(registry.lock);
    registry.paths.push_back(path);
}

inline void unregister_directory(const std::filesystem::path &path) {
    auto &registry = detail::directory_registry();
    std::lock_guard hold(registry.lock);
    auto &paths = registry.paths;
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
}

// Removes every registered directory with all it holds, as far as it can.
inline void remove_registered_directories() {
    auto &registry = detail::directory_registry();
    std::lock_guard hold(registry.lock);
    for (const auto &path : registry.paths) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    registry.paths.clear();
}

}  // namespace qel
