/*
 * Reads a child's stream from a non-blocking pipe into a list of pieces, counting bytes up to a
 * limit and holding only the first of them. Each read asks room() where to put its bytes, then
 * count() books them against the limit and the kept size. take() empties the pieces, so holds()
 * has to be asked before it.
 */
#include "capture.h"

#include <algorithm>

namespace qel {

namespace {

// A piece after the first: large enough that a long stream needs few, small enough
// that the one more held while joining costs little.
constexpr std::size_t piece_size = std::size_t{1} << 20;
// Also keeps the first piece from being empty when nothing is expected: a read of zero bytes would
// return 0 and pass for end of file.
constexpr std::size_t first_piece_least = 4096;

[[noreturn]] void fail(const char *what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

Capture::Capture(Bounds bounds) : bounds_(bounds) {
    // With no more kept than the limit, the byte that proves an excess lands in the discard
    // buffer.
    bounds_.kept = std::min(bounds_.kept, bounds_.limit);
    auto [read_end, write_end] = make_pipe();
    if (fcntl(read_end.get(), F_SETFL, O_NONBLOCK) < 0) fail("fcntl");
    read_end_ = std::move(read_end);
    write_end_ = std::move(write_end);
}

char *Capture::room(std::size_t &size, char *discarded, std::size_t discarded_size) {
    // Reading goes on when nothing more is held, so the child isn't stuck on a full pipe and the
    // limit still counts.
    if (held_ == bounds_.kept) {
        size = discarded_size;
        return discarded;
    }
    if (pieces_.empty() || pieces_.back().used == pieces_.back().size) {
        std::size_t wanted = pieces_.empty() ? std::max(bounds_.expected, first_piece_least) : piece_size;
        std::size_t piece = std::min(wanted, bounds_.kept - held_);
        pieces_.push_back({std::make_unique_for_overwrite<char[]>(piece), piece, 0});
    }
    Piece &last = pieces_.back();
    size = last.size - last.used;
    return last.bytes.get() + last.used;
}

bool Capture::read_once() {
    char discarded[65536];
    std::size_t size = 0;
    char *into = room(size, discarded, sizeof discarded);
    // One byte past the limit is enough to know that the stream exceeds it.
    size = std::min(size, bounds_.limit - read_ + 1);
    ssize_t got = read(read_end_.get(), into, size);
    if (got < 0) {
        // An interrupted read has said nothing about the pipe, so true makes drain() try again.
        if (errno == EINTR) return true;
        if (errno == EAGAIN) return false;
        fail("read");
    }
    if (got == 0) {
        read_end_.reset();
        return false;
    }
    return count(static_cast<std::size_t>(got));
}

void Capture::drain() {
    while (read_end_.get() >= 0 && read_once()) {
    }
}

bool Capture::count(std::size_t size) {
    // With limit 10, kept 4, nine bytes read and four held, a read of 2 takes 1, holds 0 and sets
    // exceeded_.
    std::size_t taken = std::min(size, bounds_.limit - read_);
    std::size_t held = std::min(taken, bounds_.kept - held_);
    if (held > 0) pieces_.back().used += held;
    read_ += taken;
    held_ += held;
    if (taken < size) exceeded_ = true;
    return !exceeded_;
}

bool Capture::holds(std::string_view reference) const {
    if (held_ != reference.size()) return false;
    for (const auto &piece : pieces_) {
        if (reference.substr(0, piece.used) != std::string_view(piece.bytes.get(), piece.used)) return false;
        reference.remove_prefix(piece.used);
    }
    return true;
}

std::string Capture::take() {
    std::string text;
    text.reserve(held_);
    for (auto &piece : pieces_) {
        text.append(piece.bytes.get(), piece.used);
        piece.bytes.reset();
    }
    pieces_.clear();
    held_ = 0;
    return text;
}

}  // namespace qel
