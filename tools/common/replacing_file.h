// A file written beside its final name and renamed onto it once whole, so that a reader
// never sees it cut short and a run that fails before the end leaves the file that was
// there.  Made when the object is, which tells at once whether the place can be written.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "unique_name.h"

namespace qel {

class ReplacingFile {
  public:
    // Throws std::runtime_error with the system's reason when nothing can be made there.
    explicit ReplacingFile(const std::filesystem::path &path) : path_(path), target_(path) {
        // A link is followed, so that it is the file it names that is replaced; anything
        // but a regular file is left alone.
        std::error_code error;
        if (std::filesystem::exists(path, error)) {
            if (!std::filesystem::is_regular_file(path, error))
                throw std::runtime_error("cannot write " + path.string() + ": it is not a regular file");
            target_ = std::filesystem::canonical(path, error);
            if (error) fail(error.value());
        }
        std::filesystem::path directory = target_.parent_path().empty() ? "." : target_.parent_path();
        std::string name = (directory / unique_name_beside(target_.filename().string())).string();
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) fail();
        close(fd);
        temporary_ = name;
    }
    ReplacingFile(const ReplacingFile &) = delete;
    ReplacingFile &operator=(const ReplacingFile &) = delete;
    ~ReplacingFile() {
        if (!temporary_.empty()) unlink(temporary_.c_str());
    }

    // Writes the bytes and puts them in place.  Throws std::runtime_error with the reason.
    void commit(std::string_view bytes) {
        std::FILE *file = std::fopen(temporary_.c_str(), "wb");
        if (file == nullptr) fail();
        bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        int error = errno;
        if (std::fclose(file) != 0 || !written) fail(written ? errno : error);
        if (std::rename(temporary_.c_str(), target_.c_str()) != 0) fail();
        temporary_.clear();
    }
    const std::filesystem::path &path() const { return path_; }

  private:
    [[noreturn]] void fail(int error = errno) const {
        throw std::runtime_error("cannot write " + path_.string() + ": " + std::strerror(error));
    }

    std::filesystem::path path_;    // as given, for messages
    std::filesystem::path target_;  // the file replaced
    std::string temporary_;
};

}  // namespace qel
