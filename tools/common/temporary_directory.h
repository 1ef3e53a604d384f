// A fresh directory under the system's temporary directory, removed with all it holds
// when the object goes.  It is registered while it exists, so that an interrupted tool
// can remove it even where no destructor runs.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "directory_registry.h"

namespace qel {

class TemporaryDirectory {
  public:
    explicit TemporaryDirectory(const char *prefix = "qelsuite") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + ".XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary directory " + pattern + ": " +
                                     std::strerror(errno));
        }
        path_ = pattern;
        register_directory(path_);
    }
    TemporaryDirectory(const TemporaryDirectory &) = delete;
    TemporaryDirectory &operator=(const TemporaryDirectory &) = delete;
    // One that cannot be removed now (the tool short of descriptors, say) stays registered,
    // for remove_registered_directories to try again.
    ~TemporaryDirectory() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
        if (!error) unregister_directory(path_);
    }
    const std::filesystem::path &path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace qel
