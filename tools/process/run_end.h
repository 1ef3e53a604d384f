// How a run ended, as facts: its exit status, the signal that killed it, or the limit
// it passed (it was then killed for passing it); and the same in words.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace qel {

struct RunEnd {
    enum class How { exited, killed, timed_out, stdout_exceeded, stderr_exceeded };
    How how = How::exited;
    int number = 0;                         // exited: the exit status; killed: the signal
    std::chrono::nanoseconds time_limit{};  // timed_out: the limit it passed
    std::size_t capture_limit = 0;          // stdout_exceeded, stderr_exceeded: the limit it passed

    static RunEnd exited_with(int status) { return {How::exited, status}; }
    static RunEnd killed_by(int signal) { return {How::killed, signal}; }
    static RunEnd timed_out_after(std::chrono::nanoseconds limit) { return {How::timed_out, 0, limit}; }
    static RunEnd stdout_over(std::size_t limit) { return {How::stdout_exceeded, 0, {}, limit}; }
    static RunEnd stderr_over(std::size_t limit) { return {How::stderr_exceeded, 0, {}, limit}; }

    // The status it exited with; none when it did not exit.
    std::optional<int> exit_status() const {
        return how == How::exited ? std::optional(number) : std::nullopt;
    }
    // The signal that killed it, not for passing a limit; none when it was not so killed.
    std::optional<int> signal() const { return how == How::killed ? std::optional(number) : std::nullopt; }
    bool succeeded() const { return exit_status() == 0; }
    bool passed_a_limit() const { return how != How::exited && how != How::killed; }

    bool operator==(const RunEnd &) const = default;
};

// "exit status 0", "killed by signal 11 (Segmentation fault)", "timed out after 10 s",
// "stdout exceeds 16 MiB"
std::string ending_text(const RunEnd &end);

// A duration as a person reads it: "10 s", "0.5 s", "2 ms", "0.4 ms".
std::string readable_duration(std::chrono::nanoseconds duration);

// A size as a person reads it: "16 MiB", "64 KiB", "100 bytes".
std::string readable_size(std::size_t bytes);

}  // namespace qel
