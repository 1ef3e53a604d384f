// Whole files as bytes.  Only regular files are read, and only up to a size limit, so
// that a FIFO, a device or a link to one, put where a file is expected, neither blocks
// a tool nor fills its memory.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qel {

inline constexpr std::size_t default_read_limit = std::size_t{256} * 1024 * 1024;

namespace detail {

inline const char *kind_of_file(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

inline std::string limit_text(std::size_t limit) {
    constexpr std::size_t mib = 1024 * 1024;
    return limit % mib == 0 ? std::to_string(limit / mib) + " MiB" : std::to_string(limit) + " bytes";
}

class ReadOnly {
  public:
    explicit ReadOnly(const std::filesystem::path &path)
        : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {}
    ~ReadOnly() {
        if (fd_ >= 0) close(fd_);
    }
    ReadOnly(const ReadOnly &) = delete;
    ReadOnly &operator=(const ReadOnly &) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

[[noreturn]] inline void cannot_read(const std::filesystem::path &path, const std::string &why) {
    throw std::runtime_error("cannot read " + path.string() + ": " + why);
}

// At most `most` bytes from the start of the regular file; `whole` says whether that was all of it.
inline std::string read_regular(const std::filesystem::path &path, std::size_t most, bool &whole) {
    ReadOnly file(path);
    if (file.get() < 0) cannot_read(path, std::strerror(errno));
    struct stat status {};
    if (fstat(file.get(), &status) < 0) cannot_read(path, std::strerror(errno));
    if (!S_ISREG(status.st_mode)) cannot_read(path, std::string("it is ") + kind_of_file(status.st_mode));
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(std::min<off_t>(status.st_size, static_cast<off_t>(most))) + 1);
    std::size_t size = 0;
    while (size < bytes.size()) {
        ssize_t got = read(file.get(), bytes.data() + size, bytes.size() - size);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) cannot_read(path, std::strerror(errno));
        if (got == 0) break;
        size += static_cast<std::size_t>(got);
        // A file that grows while it is read: take more, up to the limit.
        if (size == bytes.size() && bytes.size() <= most) bytes.resize(std::min(most + 1, 2 * bytes.size()));
    }
    whole = size <= most;
    bytes.resize(std::min(size, most));
    return bytes;
}

}  // namespace detail

// Throws std::runtime_error, naming the file and the reason, when it cannot be read, is
// not a regular file or holds more than `limit` bytes.
inline std::string read_file(const std::filesystem::path &path, std::size_t limit = default_read_limit) {
    bool whole = false;
    std::string bytes = detail::read_regular(path, limit, whole);
    if (!whole) detail::cannot_read(path, "it is larger than " + detail::limit_text(limit));
    return bytes;
}

// The first `limit` bytes of a regular file, or all of it when it is shorter; throws as
// read_file does but for the size.
inline std::string read_file_start(const std::filesystem::path &path, std::size_t limit) {
    bool whole = false;
    return detail::read_regular(path, limit, whole);
}

// Throws std::runtime_error when the file cannot be written.
inline void write_file(const std::filesystem::path &path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace qel
