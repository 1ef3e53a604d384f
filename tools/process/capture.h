// One standard stream of a child, read through a pipe into memory: at most `limit`
// bytes of it; one byte more and it has exceeded the limit.  Of those, the first `kept`
// are held; the rest are read and counted, not held.  The string that holds them never
// grows past what is held either, so memory stays bounded whatever the child writes.
// It makes room for `expected` bytes at once: output of the size foreseen is read
// without the string ever growing, so no byte of it is copied twice.
#pragma once

#include <cstddef>
#include <string>

#include "file_descriptor.h"

namespace qel {

class Capture {
  public:
    struct Bounds {
        std::size_t limit;
        std::size_t kept;
        std::size_t expected;
    };
    explicit Capture(Bounds bounds);
    int read_fd() const { return read_end_.get(); }  // non-blocking; -1 once at end of file
    int write_fd() const { return write_end_.get(); }
    void close_write_end() { write_end_.reset(); }
    bool exceeded() const { return exceeded_; }
    std::string take() { return std::move(text_); }

    // Keeps what one read(2) gives; false when the limit is exceeded or nothing was there.
    bool read_once();

    // Keeps all the pipe holds now.
    void drain();

  private:
    bool keep(const char *bytes, std::size_t size);

    Bounds bounds_;
    std::size_t read_ = 0;  // every byte read, held or not
    Fd read_end_;
    Fd write_end_;
    std::string text_;
    bool exceeded_ = false;
};

}  // namespace qel
