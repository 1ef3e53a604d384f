// One standard stream of a child, read through a pipe into memory: at most `limit`
// bytes of it; one byte more and it has exceeded the limit.  The string that holds it
// never grows past the limit either, so memory stays bounded whatever the child writes.
#pragma once

#include <cstddef>
#include <string>

#include "file_descriptor.h"

namespace qel {

class Capture {
  public:
    explicit Capture(std::size_t limit);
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

    std::size_t limit_;
    Fd read_end_;
    Fd write_end_;
    std::string text_;
    bool exceeded_ = false;
};

}  // namespace qel
