// A report written whole or not at all.  It is begun beside its destination when the
// tool starts, so that a destination that cannot be written stops the tool before any
// case runs, and renamed over the destination once every byte is written: a run that
// fails or is stopped never leaves a truncated file, nor overwrites the last good one.
#pragma once

#include <filesystem>
#include <string_view>

namespace qel {

class PendingFile {
  public:
    // Throws std::runtime_error ("cannot write FILE: reason") when the file beside the
    // destination cannot be made, or the destination is there but not a regular file.
    // A destination that is a symbolic link is followed, also one to no file yet: the
    // file it leads to is written, never the link replaced.
    explicit PendingFile(std::filesystem::path destination);
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;
    ~PendingFile();  // a file begun and not committed is removed

    // Writes the bytes and puts the file in the destination's place; at most once.
    // Throws std::runtime_error when it cannot, and the destination keeps what it held.
    void commit(std::string_view bytes);
    bool pending() const { return fd_ >= 0; }
    const std::filesystem::path &destination() const { return destination_; }
    // The file the bytes go to: absolute, every link followed.
    const std::filesystem::path &target() const { return target_; }

  private:
    [[noreturn]] void fail(int error);

    std::filesystem::path destination_;  // as the user named it, for messages
    std::filesystem::path target_;       // where it is renamed to: the destination, links followed
    std::filesystem::path beside_;
    int fd_ = -1;
};

}  // namespace qel
