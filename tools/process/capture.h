// One standard stream of a child, read through a pipe into memory: at most `limit`
// bytes of it; one byte more and it has exceeded the limit.  Of those, the first `kept`
// are held; the rest are read and counted, not held.  The bytes held are read straight
// into pieces that never move, the first with room for the `expected` bytes, and
// joined once when taken: a stream is held once (and a piece more while joined), never
// the several times a string that grows by copying holds it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    // The bytes held, joined; the pieces are let go of as they are joined.
    std::string take();
    // Whether the bytes held are those of `reference`: then they need no joining.
    bool holds(std::string_view reference) const;

    // Keeps what one read(2) gives; false when the limit is exceeded or nothing was there.
    bool read_once();

    // Keeps all the pipe holds now.
    void drain();

  private:
    struct Piece {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t used = 0;
    };

    // Where the next read goes and how much it may take: the last piece's room, a new
    // piece, or (past what is held) a buffer of its own.
    char *room(std::size_t &size, char *discarded, std::size_t discarded_size);
    bool count(std::size_t size);

    Bounds bounds_;
    std::size_t read_ = 0;  // every byte read, held or not
    std::size_t held_ = 0;
    Fd read_end_;
    Fd write_end_;
    std::vector<Piece> pieces_;
    bool exceeded_ = false;
};

}  // namespace qel
