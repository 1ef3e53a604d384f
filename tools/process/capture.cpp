#include "capture.h"

#include <algorithm>

namespace qel {

namespace {

[[noreturn]] void fail(const char *what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

Capture::Capture(Bounds bounds) : bounds_(bounds) {
    bounds_.kept = std::min(bounds_.kept, bounds_.limit);
    text_.reserve(std::min(bounds_.expected, bounds_.kept));
    auto [read_end, write_end] = make_pipe();
    if (fcntl(read_end.get(), F_SETFL, O_NONBLOCK) < 0) fail("fcntl");
    read_end_ = std::move(read_end);
    write_end_ = std::move(write_end);
}

bool Capture::read_once() {
    char buffer[65536];
    ssize_t size = read(read_end_.get(), buffer, sizeof buffer);
    if (size < 0) {
        if (errno == EINTR) return true;
        if (errno == EAGAIN) return false;
        fail("read");
    }
    if (size == 0) {
        read_end_.reset();
        return false;
    }
    return keep(buffer, static_cast<std::size_t>(size));
}

void Capture::drain() {
    while (read_end_.get() >= 0 && read_once()) {
    }
}

// The capacity grows as a string's does, but never past what is held.
bool Capture::keep(const char *bytes, std::size_t size) {
    std::size_t taken = std::min(size, bounds_.limit - read_);
    read_ += taken;
    std::size_t held = std::min(taken, bounds_.kept - text_.size());
    if (text_.size() + held > text_.capacity())
        text_.reserve(std::min(bounds_.kept, std::max(2 * text_.capacity(), text_.size() + held)));
    text_.append(bytes, held);
    if (taken < size) exceeded_ = true;
    return !exceeded_;
}

}  // namespace qel
