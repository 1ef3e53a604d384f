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
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error) {
            throw std::runtime_error(
                "cannot make a temporary directory: the system's temporary directory "
                "(TMPDIR) cannot be used: " +
                error.message());
        }
        const std::string name = (base / (std::string(prefix) + ".XXXXXX")).string();
        std::string pattern = name;
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary directory " + name + ": " +
                                     std::strerror(errno));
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
