// A fresh directory under the system's temporary directory, removed with all it holds
// when the object goes.  It is registered while it exists, so that an interrupted tool
// can remove it even where no destructor runs.
#pragma once

#include <stdlib.h>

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
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
        path_ = pattern;
        register_directory(path_);
    }
    TemporaryDirectory(const TemporaryDirectory &) = delete;
    TemporaryDirectory &operator=(const TemporaryDirectory &) = delete;
    ~TemporaryDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        unregister_directory(path_);
    }
    const std::filesystem::path &path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace qel
